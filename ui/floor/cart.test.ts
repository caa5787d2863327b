import { describe, expect, it } from 'vitest';
import type { ProductRecord } from '../data/records';
import { addToCart, changeCartQuantity, computeTableTotals, StockRefusal, type CartLine, type CartResult } from './cart';
import { addToMobileCart, computeMobileTotals, decreaseMobileCartLine, setMobileCartNote } from './mobile-cart';

function product(overrides: Partial<ProductRecord> = {}): ProductRecord {
  return {
    id: 'p1', category_id: 'c1', name: 'Kola', description: '', price: 12.5, tax_rate: 10,
    department: 'Direct', track_stock: false, current_stock: 0, min_stock: null, unit: null, is_active: true,
    ...overrides,
  };
}

function cartOf<Line>(result: CartResult<Line>): Line[] {
  if ('refusal' in result) throw new Error(`refused: ${result.refusal}`);
  return result.cart;
}

/** Clicks a product `times` times; answers the quantities after each accepted click, or the refusal. */
function clicks(item: ProductRecord, times: number) {
  let cart: CartLine[] = [];
  const seen: (number | string)[] = [];
  for (let i = 0; i < times; i++) {
    const result = addToCart(cart, item);
    if ('refusal' in result) seen.push(result.refusal);
    else {
      cart = result.cart;
      seen.push(cart[0]?.quantity ?? 0);
    }
  }
  return { cart, seen };
}

describe('addToCart', () => {
  it.each<[string, Partial<ProductRecord>, (number | string)[]]>([
    ['a stock of 2.5 allows two units', { track_stock: true, current_stock: 2.5 }, [1, 2, StockRefusal]],
    ['a stock of 0 refuses the first', { track_stock: true, current_stock: 0 }, [StockRefusal, StockRefusal]],
    ['a negative stock refuses', { track_stock: true, current_stock: -1 }, [StockRefusal]],
    ['an untracked product has no limit', { track_stock: false, current_stock: 0 }, [1, 2, 3]],
  ])('%s', (_, overrides, expected) => {
    expect(clicks(product(overrides), expected.length).seen).toEqual(expected);
  });

  it('keeps one line per product and appends new products at the end', () => {
    let cart = cartOf(addToCart([], product()));
    cart = cartOf(addToCart(cart, product({ id: 'p2' })));
    cart = cartOf(addToCart(cart, product()));
    expect(cart.map((l) => [l.product.id, l.quantity, l.notes])).toEqual([
      ['p1', 2, ''],
      ['p2', 1, ''],
    ]);
    expect(cart[0]?.id).not.toBe(cart[1]?.id);
  });

  it('checks a tile click against the stock the menu shows, not the copy in the line', () => {
    const cart = cartOf(addToCart([], product({ track_stock: true, current_stock: 1 })));
    const restocked = product({ track_stock: true, current_stock: 5 });
    expect(cartOf(addToCart(cart, restocked))[0]?.quantity).toBe(2);
  });
});

describe('changeCartQuantity', () => {
  const tracked = product({ track_stock: true, current_stock: 1 });

  it('checks plus against the stock stored in the line, even after the menu was restocked', () => {
    const cart = cartOf(addToCart([], tracked));
    const lineId = cart[0]?.id ?? '';
    expect(changeCartQuantity(cart, lineId, +1)).toEqual({ refusal: StockRefusal });
    expect(cartOf(addToCart(cart, { ...tracked, current_stock: 3 }))[0]?.quantity).toBe(2);
  });

  it('removes a line at zero and keeps the order of the others', () => {
    let cart = cartOf(addToCart([], product({ id: 'a' })));
    cart = cartOf(addToCart(cart, product({ id: 'b' })));
    cart = cartOf(addToCart(cart, product({ id: 'c' })));
    const [a, b] = cart;
    cart = cartOf(changeCartQuantity(cart, a?.id ?? '', +1));
    cart = cartOf(changeCartQuantity(cart, b?.id ?? '', -1));
    expect(cart.map((l) => [l.product.id, l.quantity])).toEqual([
      ['a', 2],
      ['c', 1],
    ]);
    expect(changeCartQuantity(cart, 'no-such-line', -1)).toEqual({ cart });
  });
});

describe('computeTableTotals', () => {
  it('adds the sent items and the cart, with a 10 % service shown', () => {
    const cart = clicks(product({ price: 12.5 }), 2).cart;
    const totals = computeTableTotals([{ total_price: 30 }, { total_price: 20 }], cart);
    expect([totals.subtotal, totals.serviceCharge, totals.total].map((n) => n.toFixed(2))).toEqual([
      '75.00',
      '7.50',
      '82.50',
    ]);
  });
});

describe('mobile cart', () => {
  it('refuses the fourth unit of a stock of 3, naming the stock', () => {
    let cart = cartOf(addToMobileCart([], product({ track_stock: true, current_stock: 3 })));
    cart = cartOf(addToMobileCart(cart, product({ track_stock: true, current_stock: 3 })));
    cart = cartOf(addToMobileCart(cart, product({ track_stock: true, current_stock: 3 })));
    expect(addToMobileCart(cart, product({ track_stock: true, current_stock: 3 }))).toEqual({
      refusal: 'Yetersiz stok! En fazla 3 adet eklenebilir.',
    });
    expect(cart[0]?.quantity).toBe(3);
  });

  it('refuses a stock of 0 and lets plus check the copy stored in the line', () => {
    expect(addToMobileCart([], product({ track_stock: true, current_stock: 0 }))).toEqual({
      refusal: 'Yetersiz stok! En fazla 0 adet eklenebilir.',
    });
    const cart = cartOf(addToMobileCart([], product({ track_stock: true, current_stock: 1 })));
    const line = cart[0];
    if (!line) throw new Error('no line');
    expect('refusal' in addToMobileCart(cart, line.product)).toBe(true);
  });

  it('keeps one line per product whatever its note, and lowers a line of one out of the cart', () => {
    let cart = cartOf(addToMobileCart([], product()));
    cart = setMobileCartNote(cart, 'p1', 'az buzlu');
    cart = cartOf(addToMobileCart(cart, product()));
    expect(cart.map((l) => [l.product.id, l.quantity, l.notes])).toEqual([['p1', 2, 'az buzlu']]);
    cart = decreaseMobileCartLine(cart, cart[0] as (typeof cart)[number]);
    expect(cart[0]?.quantity).toBe(1);
    expect(decreaseMobileCartLine(cart, cart[0] as (typeof cart)[number])).toEqual([]);
  });

  it('counts sent items at the current price of the product', () => {
    const cart = cartOf(addToMobileCart([], product({ price: 10 })));
    const totals = computeMobileTotals(cart, [{ quantity: 2, products: { name: 'Çay', price: 35 } }]);
    expect(totals).toEqual({ cartTotal: 10, sentTotal: 70, units: 3 });
  });
});
