// The order sheet rising over the mobile menu: what was sent, the cart with notes, and the send.
import type { TableRecord } from '../data/records';
import { formatLira } from '../frame/money';
import type { MobileCartLine } from './mobile-cart';
import type { MobileSentItem } from './mobile-reads';

interface Props {
  table: TableRecord;
  sent: MobileSentItem[];
  cart: MobileCartLine[];
  cartTotal: number;
  sending: boolean;
  onClose: () => void;
  onMinus: (line: MobileCartLine) => void;
  onPlus: (line: MobileCartLine) => void;
  onNote: (line: MobileCartLine, notes: string) => void;
  onSend: () => void;
}

export function MobileOrderSheet({ table, sent, cart, cartTotal, sending, onClose, onMinus, onPlus, onNote, onSend }: Props) {
  return (
    <div className="fixed inset-0 z-50">
      <div data-testid="sheet-backdrop" className="absolute inset-0 bg-black/60 backdrop-blur-sm" onClick={onClose} />
      <div role="dialog" className="absolute inset-x-0 bottom-0 flex h-[85vh] flex-col rounded-t-2xl border-t border-border bg-card">
        <header className="flex items-center justify-between border-b border-border px-4 py-3">
          <h2 className="truncate text-lg font-bold">{table.name} - Sipariş Özeti</h2>
          <button type="button" aria-label="Kapat" onClick={onClose} className="px-2 text-2xl leading-none">
            ×
          </button>
        </header>
        <div className="min-h-0 flex-1 space-y-4 overflow-y-auto p-4">
          {sent.length > 0 && (
            <section className="space-y-1">
              <h3 className="text-sm font-semibold text-muted-foreground">Mevcut Siparişler</h3>
              {sent.map((item) => (
                <div key={item.id} className="flex items-center gap-2 text-sm opacity-60">
                  <span className="font-bold">{item.quantity}x</span>
                  <span className="min-w-0 flex-1 truncate">{item.products?.name}</span>
                  <span className="text-xs">{item.status}</span>
                  <span>{formatLira((item.products?.price ?? 0) * item.quantity)}</span>
                </div>
              ))}
            </section>
          )}
          <section className="space-y-3">
            <h3 className="text-sm font-semibold text-muted-foreground">Yeni Eklenecekler (Sepet)</h3>
            {cart.length === 0 ? (
              <p className="text-sm text-muted-foreground">Sepete henüz yeni ürün eklenmedi.</p>
            ) : (
              cart.map((line) => (
                <div key={line.product.id} className="space-y-2 rounded-xl bg-background/60 p-3" data-cart-line>
                  <div className="flex items-center gap-2">
                    <div className="min-w-0 flex-1">
                      <div className="truncate font-semibold">{line.product.name}</div>
                      <div className="text-sm text-primary">{formatLira(line.product.price)}</div>
                    </div>
                    <button type="button" aria-label="Azalt" onClick={() => onMinus(line)} className="h-9 w-9 rounded-lg bg-secondary text-lg font-bold">
                      -
                    </button>
                    <span className="w-6 text-center font-bold">{line.quantity}</span>
                    <button type="button" aria-label="Artır" onClick={() => onPlus(line)} className="h-9 w-9 rounded-lg bg-secondary text-lg font-bold">
                      +
                    </button>
                  </div>
                  <input
                    value={line.notes}
                    onChange={(e) => onNote(line, e.target.value)}
                    placeholder="Siparişe özel not (örn: az buzlu, şekersiz)"
                    className="w-full rounded-lg border border-input bg-background px-3 py-2 text-sm"
                  />
                </div>
              ))
            )}
          </section>
        </div>
        <footer className="space-y-3 border-t border-border p-4">
          <div className="flex justify-between font-semibold">
            <span>Yeni Sepet Tutarı</span>
            <span className="text-primary">{formatLira(cartTotal)}</span>
          </div>
          <button
            type="button"
            disabled={cart.length === 0 || sending}
            onClick={onSend}
            className="w-full rounded-xl bg-primary py-3.5 font-bold text-primary-foreground disabled:opacity-50"
          >
            {sending ? 'Gönderiliyor...' : 'Siparişi Mutfak/Bara Gönder'}
          </button>
        </footer>
      </div>
    </div>
  );
}
