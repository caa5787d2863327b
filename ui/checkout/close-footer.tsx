import { Link } from 'react-router';
import type { ReceiptType } from './receipt-values';

interface CloseFooterProps {
  closed: boolean;
  canClose: boolean;
  closing: boolean;
  onClose: () => void;
  onPrint: (type: ReceiptType) => void;
}

const printButtons: readonly { type: ReceiptType; label: string }[] = [
  { type: 'cashier', label: 'Kasa Fişi' },
  { type: 'kitchen', label: 'Mutfak' },
  { type: 'bar', label: 'Bar' },
];

/** The close button of an open bill, or the printing and the way back once it is closed. */
export function CloseFooter({ closed, canClose, closing, onClose, onPrint }: CloseFooterProps) {
  if (!closed) {
    return (
      <button
        type="button"
        disabled={!canClose}
        onClick={onClose}
        className="w-full rounded-xl bg-primary py-4 text-lg font-bold text-primary-foreground disabled:opacity-50"
      >
        {closing ? 'Kapatılıyor...' : 'Hesabı Kapat'}
      </button>
    );
  }
  return (
    <div className="space-y-3">
      <div role="status" className="rounded-xl bg-green-600 py-3 text-center font-semibold text-white">
        Bu hesap başarıyla kapatılmıştır.
      </div>
      <div className="grid grid-cols-3 gap-2">
        {printButtons.map(({ type, label }) => (
          <button
            key={type}
            type="button"
            onClick={() => onPrint(type)}
            className="rounded-md bg-secondary py-2 font-semibold text-secondary-foreground hover:bg-secondary/70"
          >
            {label}
          </button>
        ))}
      </div>
      <Link to="/cashier" className="block rounded-md border border-border py-2 text-center text-muted-foreground hover:bg-secondary">
        Kasaya Dön
      </Link>
    </div>
  );
}
