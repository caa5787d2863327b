import { useQuery } from '@tanstack/react-query';
import { format } from 'date-fns';
import { useState, type ReactNode } from 'react';
import { BackendClient } from '../data/backend-client';
import { reportKeys } from '../data/query-keys';
import { formatLira } from '../frame/money';
import { SessionStore } from '../frame/session-store';
import { isDesktopShell } from '../frame/shell-bridge';
import { paletteColor } from './chart-hover';
import { exportReportCsv } from './csv-export';
import { reportCsv, reportFileName } from './csv-text';
import { HorizontalBarChart } from './horizontal-bar-chart';
import { computeReportFigures, readReportData, type ReportData, type ReportFigures } from './report-figures';
import { periodBounds, ReportPeriods, type ReportPeriod } from './report-period';
import { ReportTabs, type ReportTab } from './report-tabs';
import { RingChart } from './ring-chart';
import { VerticalBarChart } from './vertical-bar-chart';

const noRows: ReportData = { orders: [], payments: [], orderItems: [] };

export function ReportsPage() {
  const user = SessionStore((s) => s.user);
  const role = SessionStore((s) => s.role);
  const today = format(new Date(), 'yyyy-MM-dd');
  const [period, setPeriod] = useState<ReportPeriod>('today');
  const [customStart, setCustomStart] = useState(today);
  const [customEnd, setCustomEnd] = useState(today);
  const [tab, setTab] = useState<ReportTab>('revenue');
  const userId = user?.id ?? null;
  const { data, isError } = useQuery({
    queryKey: reportKeys.of(period, customStart, customEnd, userId),
    // The bounds come from the clock when the read runs, so "today" after midnight is the new day.
    queryFn: () =>
      readReportData(BackendClient, {
        bounds: periodBounds(period, customStart, customEnd, new Date()),
        waiterId: role === 'waiter' ? userId : null,
      }),
  });
  // A read that fails for good (a custom date naming no day) shows the empty figures.
  const shownData = data ?? (isError ? noRows : undefined);
  const figures = shownData ? computeReportFigures(shownData) : null;

  return (
    <section data-screen="reports" className="space-y-6 p-6">
      <header>
        <h1 className="text-3xl font-bold">Raporlar</h1>
        <p className="mt-1 text-muted-foreground">Satışlar, personeller ve ödeme analizleri.</p>
      </header>
      <div className="flex flex-wrap items-end gap-3">
        <div className="flex flex-wrap gap-2">
          {ReportPeriods.map((entry) => (
            <button
              key={entry.period}
              type="button"
              aria-pressed={period === entry.period}
              onClick={() => setPeriod(entry.period)}
              className={`rounded-md px-4 py-2 text-sm font-medium ${
                period === entry.period ? 'bg-primary text-primary-foreground' : 'bg-secondary text-secondary-foreground'
              }`}
            >
              {entry.label}
            </button>
          ))}
        </div>
        {period === 'custom' && (
          <div className="flex gap-3">
            <DateField label="Başlangıç" value={customStart} onChange={setCustomStart} />
            <DateField label="Bitiş" value={customEnd} onChange={setCustomEnd} />
          </div>
        )}
      </div>
      {figures ? (
        <>
          <ReportTabs tab={tab} onTab={setTab} withStaff={role === 'admin'}>
            <button
              type="button"
              onClick={() => void exportReportCsv(reportCsv(figures), reportFileName(new Date()), isDesktopShell())}
              className="ml-auto rounded-md bg-primary px-4 py-2 text-sm font-semibold text-primary-foreground hover:bg-primary/90"
            >
              CSV İndir
            </button>
          </ReportTabs>
          <TabContent tab={role === 'admin' || tab !== 'staff' ? tab : 'revenue'} figures={figures} />
        </>
      ) : (
        <p className="text-primary">Veriler derleniyor...</p>
      )}
    </section>
  );
}

function DateField({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="flex flex-col gap-1 text-sm text-muted-foreground">
      {label}
      <input
        type="date"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="rounded-md border border-input bg-background px-3 py-2 text-foreground [color-scheme:dark]"
      />
    </label>
  );
}

function TabContent({ tab, figures }: { tab: ReportTab; figures: ReportFigures }) {
  switch (tab) {
    case 'revenue':
      return (
        <div className="space-y-4">
          <div className="grid gap-4 sm:grid-cols-2">
            <Figure label="Toplam Ciro" amount={figures.revenue} tone="text-primary" />
            <Figure label="Toplam İndirim" amount={figures.discount} tone="text-red-500" />
          </div>
          <ChartPanel title="Ödeme Yöntemi Dağılımı" empty={figures.shares.length === 0}>
            <div className="flex flex-wrap items-center gap-10">
              <RingChart shares={figures.shares} />
              <ul className="grid grid-cols-[auto_auto_auto] items-center gap-x-3 gap-y-3">
                {figures.shares.map((share, index) => (
                  <li key={share.name} className="contents">
                    <span className="h-3 w-3 rounded-full" style={{ background: paletteColor(index) }} />
                    <span className="pr-4">{share.name}</span>
                    <span className="text-right font-semibold">{formatLira(share.value)}</span>
                  </li>
                ))}
              </ul>
            </div>
          </ChartPanel>
        </div>
      );
    case 'products':
      return (
        <ChartPanel title="En Çok Satan 10 Ürün" empty={figures.products.length === 0}>
          <HorizontalBarChart products={figures.products} />
        </ChartPanel>
      );
    case 'staff':
      return (
        <ChartPanel title="Personel Satış Performansı" empty={figures.staff.length === 0}>
          <VerticalBarChart staff={figures.staff} />
        </ChartPanel>
      );
  }
}

function Figure({ label, amount, tone }: { label: string; amount: number; tone: string }) {
  return (
    <div className="glass rounded-xl p-5">
      <div className="text-sm text-muted-foreground">{label}</div>
      <div className={`mt-2 text-3xl font-bold ${tone}`}>{formatLira(amount)}</div>
    </div>
  );
}

function ChartPanel({ title, empty, children }: { title: string; empty: boolean; children: ReactNode }) {
  return (
    <section className="glass rounded-xl p-5">
      <h2 className="mb-4 text-lg font-semibold">{title}</h2>
      {empty ? <p className="py-10 text-center text-muted-foreground">Henüz veri yok</p> : children}
    </section>
  );
}
