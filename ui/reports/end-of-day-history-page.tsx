import { useQuery } from '@tanstack/react-query';
import { BackendClient } from '../data/backend-client';
import { endOfDayReportKeys } from '../data/query-keys';
import { hasShellInternals } from '../frame/shell-bridge';
import { exportEndOfDayCsv } from './csv-export';
import { endOfDayCsv, endOfDayFileName } from './csv-text';
import { EndOfDayCard, type HistoryRow, closerName } from './end-of-day-card';
import { readAllRows } from '../data/read-rows';

function readHistory(): Promise<HistoryRow[]> {
  return readAllRows<HistoryRow>(() =>
    BackendClient.from('end_of_day_reports')
      .select('*, waiter:profiles(full_name)')
      .order('business_day_end', { ascending: false }),
  );
}

export function EndOfDayHistoryPage() {
  const { data: reports, isPending } = useQuery({ queryKey: endOfDayReportKeys.all, queryFn: readHistory });

  if (isPending) {
    return (
      <section data-screen="end-of-day-history" className="p-6 text-primary">
        Yükleniyor...
      </section>
    );
  }
  const list = reports ?? [];
  const exportList = () => {
    if (list.length === 0) return;
    const text = endOfDayCsv(list.map((row) => ({ ...row, closerName: closerName(row) })));
    void exportEndOfDayCsv(text, endOfDayFileName(new Date()), hasShellInternals());
  };
  return (
    <section data-screen="end-of-day-history" className="space-y-6 p-6">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-3xl font-bold">Gün Sonu Geçmişi (Z-Raporları)</h1>
          <p className="mt-1 text-muted-foreground">Geçmişe dönük tüm kapatılan günlerin özet raporları.</p>
        </div>
        <button
          type="button"
          disabled={list.length === 0}
          onClick={exportList}
          className="rounded-md bg-primary px-4 py-2.5 font-semibold text-primary-foreground hover:bg-primary/90 disabled:opacity-50"
        >
          CSV İndir
        </button>
      </header>
      {list.length === 0 ? (
        <div className="glass rounded-xl px-6 py-16 text-center">
          <h2 className="text-xl font-semibold">Henüz gün sonu raporu oluşturulmadı</h2>
          <p className="mt-2 text-muted-foreground">
            Dashboard üzerinden ilk &quot;Gün Sonu Kapat&quot; işlemini yaptığınızda raporunuz burada listelenecektir.
          </p>
        </div>
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
          {list.map((report) => (
            <EndOfDayCard key={report.id} report={report} />
          ))}
        </div>
      )}
    </section>
  );
}
