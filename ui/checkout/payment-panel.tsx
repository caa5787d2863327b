import type { PaymentEntry, PaymentMethod } from '../data/records';
import { NumberInput } from '../frame/form-field';
import { formatAmount, formatLira } from '../frame/money';
import { isOverpaid } from './checkout-totals';

const methodButtons: readonly { method: PaymentMethod; label: string; colour: string }[] = [
  { method: 'Cash', label: 'Nakit', colour: 'bg-emerald-600 hover:bg-emerald-500' },
  { method: 'CreditCard', label: 'Kredi Kartı', colour: 'bg-blue-600 hover:bg-blue-500' },
  { method: 'Transfer', label: 'Havale/EFT', colour: 'bg-purple-600 hover:bg-purple-500' },
  { method: 'Complimentary', label: 'İkram', colour: 'bg-orange-600 hover:bg-orange-500' },
];

interface PaymentPanelProps {
  remaining: number;
  amountText: string;
  onAmountText: (text: string) => void;
  payments: readonly PaymentEntry[];
  onAdd: (method: PaymentMethod) => void;
  onRemove: (position: number) => void;
}

export function PaymentPanel({ remaining, amountText, onAmountText, payments, onAdd, onRemove }: PaymentPanelProps) {
  const all = formatAmount(remaining);
  return (
    <section className="glass rounded-xl p-5">
      <h2 className="mb-3 font-bold">Ödeme Al (Kalan: {formatLira(remaining)})</h2>
      {isOverpaid(remaining) ? (
        <p role="alert" className="mb-3 rounded-md bg-red-500/10 px-3 py-2 font-semibold text-red-500">
          Fazla ödeme: {formatLira(-remaining)}
        </p>
      ) : null}
      <div className="flex gap-2">
        <NumberInput
          aria-label="Tutar"
          value={amountText}
          placeholder={all}
          onChange={(event) => onAmountText(event.target.value)}
          className="min-w-0 flex-1 rounded-md border border-input bg-background px-3 py-2 font-mono"
        />
        <button
          type="button"
          onClick={() => onAmountText(all)}
          className="rounded-md bg-secondary px-4 py-2 font-semibold text-secondary-foreground"
        >
          Tümü
        </button>
      </div>
      <div className="mt-3 grid grid-cols-2 gap-2">
        {methodButtons.map(({ method, label, colour }) => (
          <button
            key={method}
            type="button"
            onClick={() => onAdd(method)}
            className={`rounded-md px-3 py-3 font-semibold text-white ${colour}`}
          >
            {label}
          </button>
        ))}
      </div>
      <PaymentList payments={payments} onRemove={onRemove} />
    </section>
  );
}

/** The payments taken, each with a cross that removes it while the bill is open. */
export function PaymentList({ payments, onRemove }: { payments: readonly PaymentEntry[]; onRemove?: (position: number) => void }) {
  if (payments.length === 0) return null;
  return (
    <ul className="mt-4 space-y-2" aria-label="Ödemeler">
      {payments.map((payment, position) => (
        <li key={position} className="flex items-center justify-between rounded-md bg-secondary/60 px-3 py-2">
          <span className="text-xs font-semibold tracking-wide">{payment.method.toUpperCase()}</span>
          <span className="ml-auto font-mono">{formatLira(payment.amount)}</span>
          {onRemove ? (
            <button
              type="button"
              aria-label="Ödemeyi kaldır"
              onClick={() => onRemove(position)}
              className="ml-3 rounded px-2 text-muted-foreground hover:text-red-500"
            >
              ×
            </button>
          ) : null}
        </li>
      ))}
    </ul>
  );
}
