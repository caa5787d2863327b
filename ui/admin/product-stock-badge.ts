import type { ProductRecord } from '../data/records';

const low = 'bg-red-500/20 text-red-500 border-red-500/30';
const enough = 'bg-orange-500/20 text-orange-500 border-orange-500/30';

/** The stock badge of a product card: none without stock tracking, red at or below the minimum. */
export function productStockBadge(product: Pick<ProductRecord, 'track_stock' | 'current_stock' | 'min_stock' | 'unit'>) {
  if (!product.track_stock) return null;
  return {
    text: `Stok: ${product.current_stock} ${product.unit}`,
    className: product.current_stock <= (product.min_stock ?? 0) ? low : enough,
  };
}
