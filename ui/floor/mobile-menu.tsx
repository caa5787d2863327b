// The mobile menu: its header, the product grid and the floating bill bar.
import type { ProductRecord, TableRecord } from '../data/records';
import { formatLira } from '../frame/money';
import { BackIcon, BagIcon } from './floor-icons';

export function MobileMenuHeader({
  table,
  hasOpenOrder,
  requestingBill,
  onBack,
  onRequestBill,
}: {
  table: TableRecord;
  hasOpenOrder: boolean;
  requestingBill: boolean;
  onBack: () => void;
  onRequestBill: () => void;
}) {
  return (
    <header className="flex items-center gap-3 bg-card px-3 py-3">
      <button type="button" aria-label="Geri" onClick={onBack} className="rounded-md p-2 hover:bg-secondary">
        <BackIcon />
      </button>
      <div className="min-w-0 flex-1">
        <div className="truncate text-lg font-bold">{table.name}</div>
        <div className="text-xs text-muted-foreground">{hasOpenOrder ? 'Aktif Adisyon' : 'Yeni Adisyon'}</div>
      </div>
      <button
        type="button"
        disabled={requestingBill}
        onClick={onRequestBill}
        className="rounded-lg bg-red-500 px-4 py-2 text-sm font-bold text-white disabled:opacity-50"
      >
        Hesap İste
      </button>
    </header>
  );
}

function MobileProductTile({ product, onAdd }: { product: ProductRecord; onAdd: () => void }) {
  const low = product.track_stock && (product.current_stock ?? 0) <= 5;
  return (
    <button
      type="button"
      onClick={onAdd}
      data-product={product.name}
      className="relative flex min-h-24 flex-col justify-between gap-2 rounded-xl border border-border bg-card p-3 text-left active:scale-[0.98]"
    >
      {low && (
        <span className="absolute top-2 right-2 rounded-full bg-red-500 px-2 py-0.5 text-[10px] font-bold text-white">
          Son {product.current_stock ?? 0}
        </span>
      )}
      <span className={`line-clamp-2 font-semibold ${low ? 'pr-12' : ''}`}>{product.name}</span>
      <span className="font-bold text-primary">{formatLira(product.price)}</span>
    </button>
  );
}

export function MobileProductGrid({ products, onAdd }: { products: ProductRecord[]; onAdd: (p: ProductRecord) => void }) {
  return (
    <div className="grid grid-cols-2 gap-3">
      {products.map((p) => (
        <MobileProductTile key={p.id} product={p} onAdd={() => onAdd(p)} />
      ))}
    </div>
  );
}

export function MobileBillBar({ units, total, onOpen }: { units: number; total: number; onOpen: () => void }) {
  return (
    <button
      type="button"
      onClick={onOpen}
      className="m-3 flex items-center gap-3 rounded-2xl bg-primary px-4 py-3 text-left text-primary-foreground shadow-lg"
    >
      <span className="relative">
        <BagIcon className="h-7 w-7" />
        {units > 0 && (
          <span
            data-testid="units"
            className="absolute -top-2 -right-2 flex h-5 min-w-5 items-center justify-center rounded-full bg-red-500 px-1 text-xs font-bold"
          >
            {units}
          </span>
        )}
      </span>
      <span className="flex-1">
        <span className="block text-xs opacity-80">Toplam Adisyon</span>
        <span className="block text-lg font-bold">{formatLira(total)}</span>
      </span>
      <span className="font-semibold">Siparişi Gör →</span>
    </button>
  );
}
