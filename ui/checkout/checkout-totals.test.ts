import { describe, expect, it } from 'vitest';
import { formatAmount } from '../frame/money';
import { computeCheckoutTotals, decidePayment, isSettled } from './checkout-totals';

const items = (...prices: number[]) => prices.map((total_price) => ({ total_price }));

describe('computeCheckoutTotals', () => {
  it.each([
    { name: 'service on the amount after the discount', prices: [60, 40], d: 10, s: 10, discount: 10, service: 9, total: 99 },
    { name: '15 % off 33.33, unrounded', prices: [33.33], d: 15, s: 0, discount: 4.9995, service: 0, total: 28.3305 },
    { name: 'a bill without items', prices: [], d: 20, s: 15, discount: 0, service: 0, total: 0 },
  ])('$name', ({ prices, d, s, discount, service, total }) => {
    const t = computeCheckoutTotals(items(...prices), d, s, []);
    expect(t.discount).toBeCloseTo(discount, 12);
    expect(t.serviceCharge).toBeCloseTo(service, 12);
    expect(t.total).toBeCloseTo(total, 12);
    expect(t.remaining).toBe(t.total);
  });

  it('shows 28.3305 as 28.33 and, paid 28.33, leaves a remaining that shows 0.00 and settles', () => {
    const t = computeCheckoutTotals(items(33.33), 15, 0, [{ method: 'Cash', amount: 28.33 }]);
    expect(formatAmount(t.total)).toBe('28.33');
    expect(formatAmount(t.remaining)).toBe('0.00');
    expect(isSettled(t.remaining)).toBe(true);
  });

  it('adds the payments in order and goes negative when more was taken', () => {
    const t = computeCheckoutTotals(items(10), 0, 0, [
      { method: 'Cash', amount: 6 },
      { method: 'CreditCard', amount: 4.01 },
    ]);
    expect(t.paid).toBeCloseTo(10.01, 12);
    expect(formatAmount(t.remaining)).toBe('-0.01');
  });
});

describe('isSettled', () => {
  it.each([
    { remaining: 0, settled: true },
    { remaining: 1.0 - 0.99, settled: true }, // 0.010000000000000009 in binary
    { remaining: 0.0149, settled: true },
    { remaining: 0.02, settled: false },
    { remaining: -5, settled: true },
  ])('remaining $remaining: $settled', ({ remaining, settled }) => {
    expect(isSettled(remaining)).toBe(settled);
  });
});

describe('decidePayment', () => {
  it.each([
    { text: '10.01', remaining: 10, accepted: 10.01 },
    { text: '60', remaining: 99, accepted: 60 },
    { text: '12.345abc', remaining: 20, accepted: 12.345 },
    { text: '1.00', remaining: 1.0 - 0.01, accepted: 1 },
  ])('accepts $text against $remaining', ({ text, remaining, accepted }) => {
    expect(decidePayment(text, 'Complimentary', remaining)).toEqual({ entry: { method: 'Complimentary', amount: accepted } });
  });

  it.each([
    { text: '10.02', remaining: 10, refusal: 'Kalan tutardan (10.00) fazla ödeme alamazsınız.' },
    { text: '', remaining: 10, refusal: 'Geçerli bir tutar girin.' },
    { text: '0', remaining: 10, refusal: 'Geçerli bir tutar girin.' },
    { text: '-5', remaining: 10, refusal: 'Geçerli bir tutar girin.' },
    { text: 'abc', remaining: 10, refusal: 'Geçerli bir tutar girin.' },
  ])('refuses "$text" against $remaining', ({ text, remaining, refusal }) => {
    expect(decidePayment(text, 'Cash', remaining)).toEqual({ refusal });
  });
});
