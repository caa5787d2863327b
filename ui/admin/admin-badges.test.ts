import { describe, expect, it } from 'vitest';
import { productStockBadge } from './product-stock-badge';
import { adminTableStatusStyle } from './table-status-styles';

describe('product stock badge', () => {
  it.each([
    ['equal to the minimum', 5, 5, 'red'],
    ['below the minimum', 2, 5, 'red'],
    ['above the minimum', 6, 5, 'orange'],
    ['negative, no minimum', -1, null, 'red'],
  ])('stock %s is %s', (_case, current, min, hue) => {
    const badge = productStockBadge({ track_stock: true, current_stock: current, min_stock: min, unit: 'Şişe' });
    expect(badge?.className).toContain(`text-${hue}-500`);
    expect(badge?.text).toBe(`Stok: ${current} Şişe`);
  });

  it('shows an empty stock as 0 and an empty unit as nothing, never "null"', () => {
    const badge = productStockBadge({ track_stock: true, current_stock: null, min_stock: null, unit: null });
    expect(badge).toEqual({ text: 'Stok: 0', className: expect.stringContaining('text-red-500') });
  });

  it('is absent without stock tracking', () => {
    expect(productStockBadge({ track_stock: false, current_stock: 0, min_stock: 5, unit: 'Adet' })).toBeNull();
  });
});

describe('table status colours', () => {
  it.each([
    ['Occupied', 'blue'],
    ['WaitingForBill', 'purple'],
    ['Broken', 'green'],
    [null, 'green'],
    ['toString', 'green'],
  ])('%s is drawn %s', (status, hue) => {
    expect(adminTableStatusStyle(status).badge).toContain(`text-${hue}-500`);
    expect(adminTableStatusStyle(status).stripe).toBe(`bg-${hue}-500`);
  });
});
