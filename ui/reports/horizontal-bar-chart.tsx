import { HoverText, useChartHover } from './chart-hover';
import type { ProductSalesTotal } from './report-figures';

/** One bar per product in list order, names on the left, the length the quantity sold. */
export function HorizontalBarChart({ products }: { products: readonly ProductSalesTotal[] }) {
  const { hovered, track, clear } = useChartHover();
  const longest = Math.max(...products.map((p) => p.quantity), 1);
  const shown = hovered ? products[hovered.index] : undefined;
  return (
    <div data-chart="horizontal-bars" className="relative space-y-2" onMouseLeave={clear}>
      {products.map((product, index) => (
        <div key={product.name} className="flex items-center gap-3">
          <div className="w-40 shrink-0 truncate text-right text-sm text-muted-foreground" title={product.name}>
            {product.name}
          </div>
          <div className="h-7 flex-1">
            <div
              data-bar
              className="h-full cursor-pointer rounded-r-md hover:opacity-80"
              style={{ width: `${(Math.max(product.quantity, 0) / longest) * 100}%`, background: '#f97316' }}
              onMouseMove={track(index)}
            />
          </div>
        </div>
      ))}
      <HoverText at={hovered} title={shown?.name ?? ''}>
        Satış: {shown?.quantity} Adet
      </HoverText>
    </div>
  );
}
