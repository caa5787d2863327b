// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { computeReportFigures, type ReportItemRow } from './report-figures';

const item = (name: string | null, quantity: number, total_price: number | null = quantity * 10): ReportItemRow => ({
  quantity,
  total_price,
  products: name === null ? null : { name, categories: { name: 'X' } },
});

describe('report figures', () => {
  it('sums revenue, discount, shares and staff in order of first occurrence', () => {
    const figures = computeReportFigures({
      orders: [
        { total_amount: 100, discount_amount: 10, profiles: { full_name: 'Ali' } },
        { total_amount: null, discount_amount: null, profiles: null },
        { total_amount: 50.5, discount_amount: 2.5, profiles: { full_name: 'Ali' } },
        { total_amount: 20, discount_amount: 0, profiles: { full_name: '' } },
      ],
      payments: [
        { method: 'CreditCard', amount: 60 },
        { method: 'Complimentary', amount: 5 },
        { method: 'CreditCard', amount: null },
        { method: 'Cash', amount: 90.5 },
      ],
      orderItems: [],
    });
    expect(figures).toEqual({
      revenue: 170.5,
      discount: 12.5,
      shares: [
        { name: 'CreditCard', value: 60 },
        { name: 'Complimentary', value: 5 },
        { name: 'Cash', value: 90.5 },
      ],
      staff: [
        { name: 'Ali', amount: 150.5 },
        { name: 'Bilinmiyor', amount: 20 },
      ],
      products: [],
    });
  });

  it('keeps ten products by quantity, ties in order of first occurrence, same names merged', () => {
    const names = ['K', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'];
    const items = names.map((name, i) => item(name, i === 0 ? 1 : 20 - i));
    items.push(item('A', 5, null), item(null, 3), item('', 2));
    const { products } = computeReportFigures({ orders: [], payments: [], orderItems: items });
    expect(products).toHaveLength(10);
    expect(products[0]).toEqual({ name: 'A', quantity: 24, total: 190 });
    expect(products.map((p) => p.name)).not.toContain('K');
    expect(products.find((p) => p.name === 'Bilinmiyor')).toBeUndefined();
    expect(products.map((p) => p.name)).toEqual(['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J']);
  });
});
