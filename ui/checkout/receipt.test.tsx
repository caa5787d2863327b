import { render } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { SettingsRecord } from '../data/records';
import type { CheckoutItem, CheckoutOrder } from './checkout-reads';
import { Receipt } from './receipt';
import { receiptValues, type ReceiptData } from './receipt-values';

const order = (fields: Partial<CheckoutOrder> = {}): CheckoutOrder => ({
  id: '3f2c9a1e-7b4d-4c2a-9e1f-0a1b2c3d4e5f',
  table_id: 't1',
  waiter_id: 'w1',
  customer_id: null,
  status: 'Open',
  total_amount: null,
  discount_amount: null,
  service_charge: null,
  created_at: '2026-12-14T18:05:00Z',
  tables: { name: 'Masa 3', areas: { name: 'Restoran' } },
  waiter: { full_name: 'Garson' },
  payments: [],
  ...fields,
});

let nextItem = 0;
const item = (name: string | null, department: CheckoutItem['department'], quantity: number, unit_price: number): CheckoutItem => ({
  id: `item-${(nextItem += 1)}`,
  order_id: 'o1',
  product_id: 'p1',
  quantity,
  unit_price,
  total_price: quantity * unit_price,
  notes: '',
  status: 'Pending',
  department,
  created_by: null,
  created_at: '2026-12-14T18:05:00Z',
  products: name === null ? null : { name, track_stock: false },
});

const settings = (fields: Partial<SettingsRecord>): SettingsRecord => ({
  id: 's1',
  business_name: 'Lunavera Demo',
  logo_url: null,
  theme: 'dark',
  currency: 'TRY',
  tax_rate: 0,
  receipt_printer_width: '80mm',
  business_address: null,
  business_phone: null,
  business_tax_no: null,
  ...fields,
});

const now = new Date(2026, 11, 14, 21, 30);

describe('receiptValues', () => {
  it.each([
    { name: '58 mm paper', data: { settings: settings({ receipt_printer_width: '58mm' }) }, expected: { contentWidth: '56mm' } },
    { name: '80 mm paper', data: { settings: settings({}) }, expected: { contentWidth: '76mm' } },
    { name: 'no settings', data: { settings: null }, expected: { contentWidth: '76mm', currencySymbol: '₺', businessName: 'TARVIK DİJİTAL POS', taxRate: 0 } },
    { name: 'euros', data: { settings: settings({ currency: 'EUR' }) }, expected: { currencySymbol: '€' } },
    { name: 'dollars', data: { settings: settings({ currency: 'USD' }) }, expected: { currencySymbol: '$' } },
    { name: 'empty business name', data: { settings: settings({ business_name: '' }) }, expected: { businessName: 'TARVIK DİJİTAL POS' } },
    { name: 'a 36-character id', data: {}, expected: { billNumber: '2C3D4E5F' } },
    { name: 'a short id', data: { order: order({ id: 'ab12' }) }, expected: { billNumber: 'AB12' } },
    { name: 'no id', data: { order: order({ id: '' }) }, expected: { billNumber: '--------' } },
    { name: 'VAT on the subtotal', data: { settings: settings({ tax_rate: 10 }), rawSubtotal: 100 }, expected: { taxRate: 10, vatAmount: 10 } },
    { name: 'station receipt', data: { receiptType: 'bar' as const }, expected: { isStation: true, title: 'BAR FİŞİ' } },
    { name: 'no opening time', data: { order: order({ created_at: '' }) }, expected: { openedAt: '14.12.2026 21:30', printedAt: '14.12.2026 21:30' } },
  ])('$name', ({ data, expected }) => {
    const values = receiptValues({ order: order(), orderItems: [], ...data } as ReceiptData, now);
    expect(values).toMatchObject(expected);
  });

  it('prints amounts with two decimals and the symbol right after them', () => {
    const { money } = receiptValues({ order: order(), orderItems: [], settings: settings({ currency: 'EUR' }) }, now);
    expect(money(12.5)).toBe('12.50€');
  });
});

describe('Receipt', () => {
  const bill = [item('Limonata', 'Bar', 3, 12.5), item(null, 'Direct', 1, 60), item('Künefe', 'Kitchen', 1, 180)];
  const draw = (data: Partial<ReceiptData>) =>
    render(<Receipt order={order()} orderItems={bill} now={now} {...data} />).container.textContent ?? '';

  it('prints a kitchen receipt of bar and direct items as empty, without prices or totals', () => {
    const text = draw({ orderItems: bill.slice(0, 2), receiptType: 'kitchen', finalTotal: 97.5 });
    expect(text).toContain('MUTFAK FİŞİ');
    expect(text).toContain('Bu bölüme ait ürün yok.');
    expect(text).toContain('Lütfen kontrol ediniz.');
    for (const absent of ['TUTAR', 'Limonata', 'GENEL TOPLAM', '₺']) expect(text).not.toContain(absent);
  });

  it('prints the customer receipt with unit lines only above quantity 1, and the totals block', () => {
    const text = draw({
      settings: settings({ tax_rate: 10 }),
      rawSubtotal: 277.5,
      discountPercent: 10,
      discountAmount: 27.75,
      finalTotal: 249.75,
      payments: [
        { method: 'Cash', amount: 200 },
        { method: 'CreditCard', amount: 49.75 },
      ],
    });
    expect(text).toContain('3 x 12.50₺');
    expect(text.match(/ x /g)).toHaveLength(1);
    expect(text).toContain('Ürün');
    expect(text).toContain('KDV (%10):27.75₺');
    expect(text).toContain('İndirim (%10):-27.75₺');
    expect(text).not.toContain('Servis');
    expect(text).toContain('GENEL TOPLAM:249.75₺');
    expect(text).toContain('ÖDEME DETAYI:Nakit200.00₺Kredi Kartı49.75₺');
  });

  it('leaves out the VAT line at 0 %, the payment block without payments and the waiter row without a name', () => {
    const text = draw({ order: order({ waiter: null }), settings: settings({ tax_rate: 0 }), finalTotal: 277.5 });
    expect(text).not.toContain('KDV');
    expect(text).not.toContain('ÖDEME DETAYI:');
    expect(text).not.toContain('Garson:');
  });
});
