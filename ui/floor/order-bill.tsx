// The left pane of the table order screen: the table, the bill and its totals.
import { useEffect, useRef } from 'react';
import { formatLira } from '../frame/money';
import type { CartLine, TableTotals } from './cart';
import type { CustomerChoice, SentItem, TableWithArea } from './table-order-reads';

export function BillHeader({
  table,
  customers,
  customerId,
  onCustomer,
  onBack,
}: {
  table: TableWithArea;
  customers: CustomerChoice[];
  customerId: string;
  onCustomer: (id: string) => void;
  onBack: () => void;
}) {
  return (
    <header className="flex items-start justify-between gap-3 border-b border-border p-4">
      <div className="min-w-0 flex-1">
        <h1 className="text-2xl leading-tight font-bold break-words">{table.name}</h1>
        <p className="text-sm break-words text-muted-foreground">{table.areas?.name}</p>
      </div>
      <div className="flex shrink-0 flex-col items-end gap-2">
        <button type="button" onClick={onBack} className="rounded-md bg-secondary px-3 py-1.5 text-sm font-semibold">
          Geri Dön
        </button>
        <select
          aria-label="Müşteri"
          value={customerId}
          onChange={(e) => onCustomer(e.target.value)}
          className="w-40 rounded-md border border-input bg-background px-2 py-1.5 text-sm"
        >
          <option value="">Müşteri Seç</option>
          {customers.map((c) => (
            <option key={c.id} value={c.id}>
              {c.full_name}
            </option>
          ))}
        </select>
      </div>
    </header>
  );
}

export function BillLines({
  sent,
  cart,
  onChange,
}: {
  sent: SentItem[];
  cart: CartLine[];
  onChange: (lineId: string, delta: number) => void;
}) {
  const list = useRef<HTMLDivElement>(null);
  // A long bill scrolls; the cart at its end stays in sight as lines are added.
  useEffect(() => {
    list.current?.scrollTo({ top: list.current.scrollHeight });
  }, [cart.length]);
  if (sent.length === 0 && cart.length === 0) {
    return (
      <p className="flex flex-1 items-center justify-center p-6 text-center text-muted-foreground">
        Adisyon Boş. Sağdaki menüden ürün ekleyin.
      </p>
    );
  }
  return (
    <div ref={list} className="flex-1 space-y-2 overflow-y-auto p-4" data-testid="bill">
      {sent.map((item) => (
        <div key={item.id} className="flex items-center gap-3 rounded-lg bg-secondary/50 p-2" data-sent-item>
          <span className="flex h-8 min-w-8 items-center justify-center rounded-md bg-secondary px-1 text-sm font-bold">
            {item.quantity}
          </span>
          <div className="min-w-0 flex-1">
            <div className="font-medium break-words">{item.products?.name}</div>
            <div className="text-xs text-muted-foreground">{item.status}</div>
          </div>
          <span className="font-semibold whitespace-nowrap text-primary">{formatLira(item.total_price)}</span>
        </div>
      ))}
      {cart.length > 0 && (
        <>
          <h2 className="pt-2 text-sm font-semibold tracking-wide text-accent uppercase">Gönderilmeyenler</h2>
          {cart.map((line) => (
            <div key={line.id} className="flex items-center gap-2 rounded-lg border border-primary/30 p-2" data-cart-line>
              <button type="button" aria-label="Azalt" onClick={() => onChange(line.id, -1)} className="h-8 w-8 rounded-md bg-secondary font-bold">
                -
              </button>
              <span className="w-6 text-center font-bold">{line.quantity}</span>
              <button type="button" aria-label="Artır" onClick={() => onChange(line.id, +1)} className="h-8 w-8 rounded-md bg-secondary font-bold">
                +
              </button>
              <span className="min-w-0 flex-1 font-medium break-words">{line.product.name}</span>
              <span className="font-semibold whitespace-nowrap">{formatLira(line.product.price * line.quantity)}</span>
            </div>
          ))}
        </>
      )}
    </div>
  );
}

export function BillTotals({ totals }: { totals: TableTotals }) {
  const rows: [string, number][] = [
    ['Ara Toplam', totals.subtotal],
    ['Servis (%10)', totals.serviceCharge],
  ];
  return (
    <dl className="space-y-1 border-t border-border p-4 text-sm">
      {rows.map(([label, amount]) => (
        <div key={label} className="flex justify-between text-muted-foreground">
          <dt>{label}</dt>
          <dd>{formatLira(amount)}</dd>
        </div>
      ))}
      <div className="flex justify-between pt-1 text-lg font-bold">
        <dt>Toplam</dt>
        <dd className="text-primary" data-testid="bill-total">
          {formatLira(totals.total)}
        </dd>
      </div>
    </dl>
  );
}
