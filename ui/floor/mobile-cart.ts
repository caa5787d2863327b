// The mobile waiter screen's cart: one line per product, whatever its note.
import type { Id, ProductRecord } from '../data/records';
import { exceedsStock, type CartResult } from './cart';

export interface MobileCartLine {
  /** The product as it was when the line was made. */
  product: ProductRecord;
  quantity: number;
  notes: string;
}

/** A tap on a menu tile (the product as listed) or a line's plus button (the line's copy). */
export function addToMobileCart(cart: MobileCartLine[], product: ProductRecord): CartResult<MobileCartLine> {
  const line = cart.find((l) => l.product.id === product.id);
  if (exceedsStock(product, (line?.quantity ?? 0) + 1)) {
    return { refusal: `Yetersiz stok! En fazla ${product.current_stock ?? 0} adet eklenebilir.` };
  }
  if (line) return { cart: cart.map((l) => (l === line ? { ...l, quantity: l.quantity + 1 } : l)) };
  return { cart: [...cart, { product, quantity: 1, notes: '' }] };
}

/** The minus button: a line of one leaves the cart. */
export function decreaseMobileCartLine(cart: MobileCartLine[], line: MobileCartLine): MobileCartLine[] {
  const productId = line.product.id;
  if (line.quantity <= 1) return cart.filter((l) => l.product.id !== productId);
  return cart.map((l) => (l.product.id === productId ? { ...l, quantity: l.quantity - 1 } : l));
}

export function setMobileCartNote(cart: MobileCartLine[], productId: Id, notes: string): MobileCartLine[] {
  return cart.map((l) => (l.product.id === productId ? { ...l, notes } : l));
}

/** An item already sent, read with its product's current name and price. */
export interface SentMobileItem {
  quantity: number;
  products: { name: string; price: number } | null;
}

export interface MobileTotals {
  cartTotal: number;
  /** Sent items at their products' current prices, not the stored ones. */
  sentTotal: number;
  units: number;
}

export function computeMobileTotals(cart: readonly MobileCartLine[], sent: readonly SentMobileItem[]): MobileTotals {
  const cartTotal = cart.reduce((sum, line) => sum + line.product.price * line.quantity, 0);
  const sentTotal = sent.reduce((sum, item) => sum + (item.products?.price ?? 0) * item.quantity, 0);
  const units = [...cart, ...sent].reduce((sum, entry) => sum + entry.quantity, 0);
  return { cartTotal, sentTotal, units };
}
