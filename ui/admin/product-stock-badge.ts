import type { ProductRecord } from '../data/records';

const low = 'bg-red-500/20 text-red-500 border-red-500/30';
const enough = 'bg-orange-500/20 text-orange-500 border-orange-500/30';

type StockFields = Pick<ProductRecord, 'current_stock' | 'unit'>;

/** A product's stock and unit as shown: an empty stock counts as 0, an empty unit shows nothing. */
export function stockLevelText({ current_stock, unit }: StockFields): string {
  return `${current_stock ?? 0} ${unit ?? ''}`;
}

/** The stock badge of a product card: none without stock tracking, red at or below the minimum. */
export function productStockBadge(product: StockFields & Pick<ProductRecord, 'track_stock' | 'min_stock'>) {
  if (!product.track_stock) return null;
  return {
    text: `Stok: ${stockLevelText(product)}`.trimEnd(),
    className: (product.current_stock ?? 0) <= (product.min_stock ?? 0) ? low : enough,
  };
}
