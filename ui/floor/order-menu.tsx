// The right pane's product grid of the table order screen.
import type { ProductRecord } from '../data/records';
import { formatLira } from '../frame/money';

function StockLine({ product }: { product: ProductRecord }) {
  if (!product.track_stock) return null;
  if ((product.current_stock ?? 0) <= 0) return <span className="text-xs font-bold text-red-500">Stokta Yok</span>;
  return <span className="text-xs font-semibold text-orange-500">Stok: {product.current_stock}</span>;
}

/** A sold-out tile stays clickable: the cart refuses it with its notice. */
function ProductTile({ product, onAdd }: { product: ProductRecord; onAdd: () => void }) {
  const soldOut = product.track_stock && (product.current_stock ?? 0) <= 0;
  return (
    <button
      type="button"
      onClick={onAdd}
      data-product={product.name}
      className={`glass flex min-h-28 flex-col justify-between gap-2 rounded-xl p-3 text-left transition hover:border-primary/60 ${
        soldOut ? 'cursor-not-allowed border-red-500! opacity-50' : ''
      }`}
    >
      <span className="line-clamp-2 font-semibold">{product.name}</span>
      <span className="text-[10px] font-semibold tracking-wider text-muted-foreground">
        {product.department?.toUpperCase()}
      </span>
      <span className="flex items-end justify-between gap-2">
        <span className="font-bold text-primary">{formatLira(product.price)}</span>
        <StockLine product={product} />
      </span>
    </button>
  );
}

export function ProductGrid({ products, onAdd }: { products: ProductRecord[]; onAdd: (p: ProductRecord) => void }) {
  if (products.length === 0) return <p className="text-muted-foreground">Bu kategoride ürün bulunmuyor.</p>;
  return (
    <div className="grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-3">
      {products.map((p) => (
        <ProductTile key={p.id} product={p} onAdd={() => onAdd(p)} />
      ))}
    </div>
  );
}
