import { describe, expect, it } from 'vitest';
import { formatAmount } from '../frame/money';
import { computeCheckoutTotals, decidePayment, isOverpaid, isSettled, storedFigures } from './checkout-totals';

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

describe('isOverpaid', () => {
  it.each([
    { remaining: 0, overpaid: false },
    { remaining: 0.99 - 1.0, overpaid: false }, // one hundredth over, a hair beyond in binary
    { remaining: -0.02, overpaid: true },
    { remaining: -9.9, overpaid: true },
  ])('remaining $remaining: $overpaid', ({ remaining, overpaid }) => {
    expect(isOverpaid(remaining)).toBe(overpaid);
  });
});

describe('storedFigures', () => {
  it('shows a closed split bill with the percents its stored amounts came from', () => {
    const order = { total_amount: 1574.1, discount_amount: 159, service_charge: 143.1 };
    const payments = [
      { method: 'Cash' as const, amount: 1000 },
      { method: 'CreditCard' as const, amount: 574.1 },
    ];
    const figures = storedFigures(order, items(1000, 590), payments);
    expect(figures).toMatchObject({ discountPercent: 10, serviceChargePercent: 10, payments });
    expect(figures.totals).toMatchObject({ subtotal: 1590, discount: 159, serviceCharge: 143.1, total: 1574.1 });
    expect(isSettled(figures.totals.remaining) && !isOverpaid(figures.totals.remaining)).toBe(true);
  });

  it.each([
    { name: 'an order closed by the day close, amounts unset', order: { total_amount: null, discount_amount: null, service_charge: null }, prices: [50] },
    { name: 'a bill without items', order: { total_amount: 0, discount_amount: 0, service_charge: 0 }, prices: [] },
  ])('$name: no percent, the stored total', ({ order, prices }) => {
    const figures = storedFigures(order, items(...prices), []);
    expect(figures).toMatchObject({ discountPercent: 0, serviceChargePercent: 0, payments: [] });
    expect(figures.totals.total).toBe(0);
  });
});

describe('decidePayment', () => {
  it.each([
    { text: '10.01', remaining: 10, accepted: 10.01 },
    { text: '60', remaining: 99, accepted: 60 },
    { text: '12.345', remaining: 20, accepted: 12.345 },
    { text: '90,50', remaining: 90.5, accepted: 90.5 },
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
    { text: '1.250,50', remaining: 2000, refusal: 'Geçerli bir tutar girin.' },
    { text: '12abc', remaining: 20, refusal: 'Geçerli bir tutar girin.' },
  ])('refuses "$text" against $remaining', ({ text, remaining, refusal }) => {
    expect(decidePayment(text, 'Cash', remaining)).toEqual({ refusal });
  });
});
