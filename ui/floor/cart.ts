// The desktop order screen's cart: unsent lines, their stock checks and the bill's totals.
import type { SendLine } from '../data/operations';
import type { ProductRecord } from '../data/records';

export interface CartLine {
  /** The product as it was when the line was made; later refreshes of the menu leave it as it is. */
  product: ProductRecord;
  quantity: number;
  /** Always empty here: this screen takes no notes. */
  notes: string;
  id: string;
}

/** A cart change either yields the new cart or is refused with the notice to show. */
export type CartResult<Line> = { cart: Line[] } | { refusal: string };

export const StockRefusal = 'Mevcut stoktan fazlasını ekleyemezsiniz!';

/** Whether `quantity` units of a product would exceed its stock; untracked products have no limit. */
export function exceedsStock(product: ProductRecord, quantity: number): boolean {
  return product.track_stock && quantity > (product.current_stock ?? 0);
}

/** A click on a product tile: one more unit on the product's line, or a new line at the end. */
export function addToCart(cart: CartLine[], product: ProductRecord): CartResult<CartLine> {
  const line = cart.find((l) => l.product.id === product.id && l.notes === '');
  // Checked against the stock the menu shows now, not the copy the line holds.
  if (exceedsStock(product, (line?.quantity ?? 0) + 1)) return { refusal: StockRefusal };
  if (line) return { cart: cart.map((l) => (l === line ? { ...l, quantity: l.quantity + 1 } : l)) };
  return { cart: [...cart, { product, quantity: 1, notes: '', id: String(Math.random()) }] };
}

/** The minus and plus buttons of a line; a line at zero leaves the cart. */
export function changeCartQuantity(cart: CartLine[], lineId: string, delta: number): CartResult<CartLine> {
  const line = cart.find((l) => l.id === lineId);
  if (!line) return { cart };
  const quantity = line.quantity + delta;
  // Plus checks the stock the line was made with.
  if (delta > 0 && exceedsStock(line.product, quantity)) return { refusal: StockRefusal };
  if (quantity <= 0) return { cart: cart.filter((l) => l !== line) };
  return { cart: cart.map((l) => (l === line ? { ...l, quantity } : l)) };
}

export interface TableTotals {
  subtotal: number;
  serviceCharge: number;
  total: number;
}

/** The bill as shown: sent items plus the cart, with a fixed 10 % service (billing may differ). */
export function computeTableTotals(sentItems: readonly { total_price: number }[], cart: readonly CartLine[]): TableTotals {
  const sent = sentItems.reduce((sum, item) => sum + item.total_price, 0);
  const unsent = cart.reduce((sum, line) => sum + line.product.price * line.quantity, 0);
  const subtotal = sent + unsent;
  const serviceCharge = subtotal * 0.1;
  return { subtotal, serviceCharge, total: subtotal + serviceCharge };
}

/** The lines a send hands to the service, in cart order, at the price each line holds. */
export function sendLinesOf(cart: readonly { product: ProductRecord; quantity: number; notes: string }[]): SendLine[] {
  return cart.map((line) => ({
    product_id: line.product.id,
    quantity: line.quantity,
    unit_price: line.product.price,
    notes: line.notes,
  }));
}
