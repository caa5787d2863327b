import { formatLira } from '../frame/money';
import type { CheckoutItem, CheckoutOrder } from './checkout-reads';
import type { BillFigures } from './checkout-totals';

interface BillPanelProps {
  businessName: string;
  order: CheckoutOrder;
  items: readonly CheckoutItem[];
  figures: BillFigures;
}

export function BillPanel({ businessName, order, items, figures }: BillPanelProps) {
  const { totals, discountPercent, serviceChargePercent } = figures;
  return (
    <section className="glass flex flex-col self-start rounded-xl p-6">
      <h1 className="text-center text-2xl font-black tracking-wide">{businessName}</h1>
      <div className="mt-1 text-center text-sm text-muted-foreground uppercase">
        {order.tables?.areas?.name} - {order.tables?.name}
      </div>
      <ul className="mt-6 flex-1 space-y-2 border-y border-dashed border-white/10 py-4">
        {items.map((item) => (
          <li key={item.id} className="flex justify-between gap-4">
            <span>
              {item.quantity}x {item.products?.name}
            </span>
            <span className="font-mono whitespace-nowrap">{formatLira(item.total_price)}</span>
          </li>
        ))}
      </ul>
      <dl className="mt-4 space-y-1">
        <div className="flex justify-between text-muted-foreground">
          <dt>Ara Toplam</dt>
          <dd className="font-mono">{formatLira(totals.subtotal)}</dd>
        </div>
        {discountPercent > 0 ? (
          <div className="flex justify-between text-red-500">
            <dt>İndirim (%{discountPercent})</dt>
            <dd className="font-mono">-{formatLira(totals.discount)}</dd>
          </div>
        ) : null}
        {serviceChargePercent > 0 ? (
          <div className="flex justify-between text-muted-foreground">
            <dt>Servis (%{serviceChargePercent})</dt>
            <dd className="font-mono">+{formatLira(totals.serviceCharge)}</dd>
          </div>
        ) : null}
        <div className="flex items-baseline justify-between border-t border-white/10 pt-3">
          <dt className="text-lg font-bold">GENEL TOPLAM</dt>
          <dd data-testid="checkout-total" className="font-mono text-3xl font-black text-primary">
            {formatLira(totals.total)}
          </dd>
        </div>
      </dl>
    </section>
  );
}
