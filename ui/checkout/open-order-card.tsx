import { Link } from 'react-router';
import { formatAgo } from '../frame/format-ago';
import type { BoardOrder } from './checkout-reads';

/** One open order; a table that has asked for the bill stands out in purple. */
export function OpenOrderCard({ order }: { order: BoardOrder }) {
  const wantsBill = order.tables?.status === 'WaitingForBill';
  // The purple border is marked important: the glass panel's own border comes later in the sheet.
  return (
    <article
      data-order-id={order.id}
      className={`glass relative flex flex-col overflow-hidden rounded-xl p-5 ${
        wantsBill ? 'border-purple-500! shadow-[0_0_15px_rgba(168,85,247,0.2)]' : ''
      }`}
    >
      {wantsBill ? <div className="absolute inset-y-0 left-0 w-1 bg-purple-500" /> : null}
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <div className="text-xs text-muted-foreground uppercase">{order.tables?.areas?.name}</div>
          <div className="truncate text-2xl font-bold">{order.tables?.name}</div>
        </div>
        {wantsBill ? (
          <span className="animate-pulse rounded-full border border-purple-500/20 bg-purple-500/10 px-2 py-0.5 text-xs font-bold text-purple-500 uppercase">
            Hesap
          </span>
        ) : null}
      </div>
      <dl className="mt-4 space-y-1 text-sm">
        <div className="flex gap-1">
          <dt className="text-muted-foreground">Açılış:</dt>
          <dd>{formatAgo(order.created_at)}</dd>
        </div>
        <div className="flex gap-1">
          <dt className="text-muted-foreground">Garson:</dt>
          <dd className="truncate">{order.waiter?.full_name || 'Bilinmiyor'}</dd>
        </div>
      </dl>
      <div className="mt-5 flex items-center justify-between border-t border-white/10 pt-4">
        <span className="text-xs text-muted-foreground uppercase">Adisyon</span>
        <Link
          to={`/cashier/checkout/${order.id}`}
          className="rounded-md bg-primary px-4 py-2 text-sm font-semibold text-primary-foreground hover:bg-primary/90"
        >
          Ödeme Al
        </Link>
      </div>
    </article>
  );
}
