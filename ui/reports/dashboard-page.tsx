import { useQuery, useQueryClient } from '@tanstack/react-query';
import { format } from 'date-fns';
import { tr } from 'date-fns/locale/tr';
import { useState } from 'react';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { channelMarks, Channels } from '../data/channels';
import { dashboardKeys } from '../data/query-keys';
import { useChannelMarks } from '../data/realtime';
import { confirmAction } from '../frame/confirm-action';
import { formatLira } from '../frame/money';
import { SessionStore } from '../frame/session-store';
import { CardSigns, CountCard, ListLine, ListPanel, MoneyCard } from './dashboard-cards';
import { FirstBusinessDayStart, readDashboardMetrics, type DashboardMetrics } from './dashboard-metrics';
import { closeBusinessDay } from './day-close';

const closeQuestion =
  'Gün sonu raporunu kapatmak istediğinize emin misiniz? Bu işlem geri alınamaz ve aktif iş gününü sıfırlar.';

function businessDayLine(start: string): string {
  if (start === FirstBusinessDayStart) return 'Sistemin ilk açılışından beri';
  return `${format(new Date(start), 'dd MMM yyyy HH:mm', { locale: tr })}'dan itibaren`;
}

export function DashboardPage() {
  const queryClient = useQueryClient();
  const role = SessionStore((s) => s.role);
  const seesMoney = role === 'admin' || role === 'cashier';
  const [closing, setClosing] = useState(false);
  const { data: metrics } = useQuery({
    queryKey: dashboardKeys.metrics,
    queryFn: () => readDashboardMetrics(BackendClient),
  });
  useChannelMarks(BackendClient, queryClient, Channels.dashboard.name, Channels.dashboard.tables, channelMarks.dashboard);

  const closeDay = async () => {
    if (!confirmAction(closeQuestion)) return;
    setClosing(true);
    // The snapshot: the figures as the page holds them when the close begins.
    const snapshot = queryClient.getQueryData<DashboardMetrics>(dashboardKeys.metrics);
    await closeBusinessDay(BackendClient, queryClient, snapshot, {
      success: (text) => toast.success(text),
      error: (text) => toast.error(text),
    });
    setClosing(false);
  };

  if (!metrics) {
    return (
      <section data-screen="dashboard" className="p-6 text-primary">
        Yükleniyor...
      </section>
    );
  }
  return (
    <section data-screen="dashboard" className="space-y-6 p-6">
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-3xl font-bold">Aktif İş Günü (Canlı)</h1>
          <p data-testid="business-day-start" className="mt-1 text-muted-foreground">
            {businessDayLine(metrics.businessDayStart)}
          </p>
        </div>
        {seesMoney && (
          <button
            type="button"
            disabled={closing}
            onClick={() => void closeDay()}
            className="rounded-md bg-destructive px-4 py-2.5 font-semibold text-destructive-foreground hover:bg-destructive/90 disabled:opacity-60"
          >
            {closing ? 'Kapatılıyor...' : 'Gün Sonu Kapat (Z-Raporu)'}
          </button>
        )}
      </header>
      {metrics.orderCount === 0 ? <EmptyDay /> : <DayFigures metrics={metrics} seesMoney={seesMoney} />}
    </section>
  );
}

function EmptyDay() {
  return (
    <div className="glass rounded-xl px-6 py-16 text-center">
      <h2 className="text-xl font-semibold">Bugün henüz satış yapılmadı</h2>
      <p className="mt-2 text-muted-foreground">
        İlk sipariş girildiğinde veriler burada anlık olarak akmaya başlayacaktır.
      </p>
    </div>
  );
}

function DayFigures({ metrics, seesMoney }: { metrics: DashboardMetrics; seesMoney: boolean }) {
  return (
    <>
      {seesMoney && (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
          <MoneyCard label="Güncel Ciro" amount={metrics.totalRevenue} tone="text-primary" large />
          <MoneyCard label="Nakit" amount={metrics.cashTotal} tone="text-green-500" />
          <MoneyCard label="Kredi Kartı" amount={metrics.cardTotal} tone="text-blue-500" />
          <MoneyCard label="Havale/EFT" amount={metrics.transferTotal} tone="text-purple-500" />
        </div>
      )}
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <CountCard label="Açık Adisyon" count={metrics.openOrdersCount} tone="text-primary" icon={CardSigns.open} />
        <CountCard label="Kapanan Adisyon" count={metrics.closedOrdersCount} tone="text-green-500" icon={CardSigns.closed} />
        <CountCard label="Bekleyen Sipariş" count={metrics.pendingItemsCount} tone="text-orange-500" icon={CardSigns.pending} />
        <CountCard label="Hesap İsteyen Masa" count={metrics.waitingBillCount} tone="text-purple-500" icon={CardSigns.bill} />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <ListPanel title="En Çok Satan Ürünler" empty="Henüz teslim edilmiş sipariş yok.">
          {metrics.topProducts.map((entry) => (
            <ListLine key={entry.name} name={entry.name}>
              {entry.qty} Adet
            </ListLine>
          ))}
        </ListPanel>
        {seesMoney && (
          <ListPanel title="Personel Performansı" empty="Henüz personel kaydı yok.">
            {metrics.topStaff.map((entry) => (
              <ListLine key={entry.name} name={entry.name}>
                <span className="block">{entry.count} Adisyon</span>
                <span className="block font-semibold text-primary">{formatLira(entry.total)}</span>
              </ListLine>
            ))}
          </ListPanel>
        )}
      </div>
    </>
  );
}
