import { format } from 'date-fns';
import { tr } from 'date-fns/locale/tr';
import type { EndOfDayReportRecord } from '../data/records';
import { formatLira } from '../frame/money';
import { embeddedText } from './embedded-name';

/** A stored report with its closer's profile embedded under `waiter`; amounts may be empty. */
export type HistoryRow = Omit<
  EndOfDayReportRecord,
  'total_revenue' | 'cash_total' | 'card_total' | 'transfer_total' | 'order_count' | 'closed_order_count'
> & {
  total_revenue: number | null;
  cash_total: number | null;
  card_total: number | null;
  transfer_total: number | null;
  order_count: number | null;
  closed_order_count: number | null;
  waiter?: unknown;
};

export function closerName(report: HistoryRow): string {
  return embeddedText(report.waiter, 'full_name', 'Bilinmiyor');
}

const clock = (value: string | null) => (value ? format(new Date(value), 'HH:mm') : '');

export function EndOfDayCard({ report }: { report: HistoryRow }) {
  return (
    <article data-report={report.id} className="glass flex flex-col rounded-xl p-5">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold">
            {report.report_date ? format(new Date(report.report_date), 'dd MMM yyyy', { locale: tr }) : ''}
          </h2>
          <p className="text-sm text-muted-foreground">
            {clock(report.business_day_start)} - {clock(report.business_day_end)}
          </p>
        </div>
        <span className="rounded-full border border-primary/20 bg-primary/10 px-2.5 py-1 text-xs font-semibold text-primary">
          Z-RAPORU
        </span>
      </div>
      <div className="mt-4">
        <div className="text-sm text-muted-foreground">Toplam Ciro</div>
        <div className="text-2xl font-bold text-primary">{formatLira(report.total_revenue ?? 0)}</div>
      </div>
      <dl className="mt-4 grid grid-cols-3 gap-2 text-sm">
        <Amount label="Nakit" amount={report.cash_total} tone="text-green-500" />
        <Amount label="Kart" amount={report.card_total} tone="text-blue-500" />
        <Amount label="Havale" amount={report.transfer_total} tone="text-purple-500" />
      </dl>
      <div className="mt-4 flex justify-between text-sm">
        <span className="text-muted-foreground">Adisyon / Sipariş</span>
        <span className="font-semibold">
          {report.closed_order_count ?? ''} / {report.order_count ?? ''}
        </span>
      </div>
      <div className="mt-4 border-t border-border pt-3 text-sm text-muted-foreground">
        Kapatan: <span className="text-foreground">{closerName(report)}</span>
      </div>
    </article>
  );
}

function Amount({ label, amount, tone }: { label: string; amount: number | null; tone: string }) {
  return (
    <div>
      <dt className="text-muted-foreground">{label}</dt>
      <dd className={`font-semibold ${tone}`}>{formatLira(amount ?? 0)}</dd>
    </div>
  );
}
