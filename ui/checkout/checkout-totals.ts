import { readTypedNumber } from '../frame/form-number';
import { formatAmount, toHundredths } from '../frame/money';
import type { PaymentEntry, PaymentMethod } from '../data/records';

export interface CheckoutTotals {
  subtotal: number;
  discount: number;
  serviceCharge: number;
  total: number;
  paid: number;
  remaining: number;
}

/**
 * The bill's amounts, unrounded: the service charge is taken on the amount after the discount.
 * The service computes the same figures in the same order when it closes the bill.
 */
export function computeCheckoutTotals(
  items: readonly { total_price: number }[],
  discountPercent: number,
  serviceChargePercent: number,
  payments: readonly PaymentEntry[],
): CheckoutTotals {
  const subtotal = items.reduce((sum, item) => sum + item.total_price, 0);
  const discount = subtotal * (discountPercent / 100);
  const base = subtotal - discount;
  const serviceCharge = base * (serviceChargePercent / 100);
  const total = base + serviceCharge;
  const paid = payments.reduce((sum, payment) => sum + payment.amount, 0);
  return { subtotal, discount, serviceCharge, total, paid, remaining: total - paid };
}

/** One hundredth: a bill may close, and a payment may exceed the remaining, by this much. */
const toleranceHundredths = 1;

/**
 * Whether the bill may close. Compared in whole hundredths: in binary 1.00 - 0.99 is a hair
 * above 0.01, which would refuse a bill paid one hundredth short.
 */
export function isSettled(remaining: number): boolean {
  return toHundredths(remaining) <= toleranceHundredths;
}

/**
 * Whether the payments exceed the bill by more than a hundredth, as when a larger discount is
 * chosen after the payments were taken: the cashier lowers or removes a payment first.
 */
export function isOverpaid(remaining: number): boolean {
  return toHundredths(remaining) < -toleranceHundredths;
}

/** What a bill is shown and printed with: its percents, amounts and payments. */
export interface BillFigures {
  discountPercent: number;
  serviceChargePercent: number;
  totals: CheckoutTotals;
  payments: readonly PaymentEntry[];
}

/** A part of an amount in percent, to a hundredth of a percent (a preset comes out whole). */
function percentOf(part: number, whole: number): number {
  return whole > 0 ? Math.round((part / whole) * 10_000) / 100 : 0;
}

/**
 * A closed bill as it was stored: its discount, service charge, total and payments. The
 * percents are derived from the stored amounts, the service charge's from the amount after the
 * discount, as the close computed it.
 */
export function storedFigures(
  order: { total_amount: number | null; discount_amount: number | null; service_charge: number | null },
  items: readonly { total_price: number }[],
  payments: readonly PaymentEntry[],
): BillFigures {
  const subtotal = items.reduce((sum, item) => sum + item.total_price, 0);
  const discount = order.discount_amount ?? 0;
  const serviceCharge = order.service_charge ?? 0;
  const total = order.total_amount ?? 0;
  const paid = payments.reduce((sum, payment) => sum + payment.amount, 0);
  return {
    discountPercent: percentOf(discount, subtotal),
    serviceChargePercent: percentOf(serviceCharge, subtotal - discount),
    totals: { subtotal, discount, serviceCharge, total, paid, remaining: total - paid },
    payments,
  };
}

export type PaymentDecision = { entry: PaymentEntry } | { refusal: string };

/** Reads the typed amount ("90,50" or "90.50") and accepts it as a payment or says why not. */
export function decidePayment(amountText: string, method: PaymentMethod, remaining: number): PaymentDecision {
  const amount = readTypedNumber(amountText);
  if (amount === null || amount <= 0) return { refusal: 'Geçerli bir tutar girin.' };
  if (toHundredths(amount) > toHundredths(remaining) + toleranceHundredths) {
    return { refusal: `Kalan tutardan (${formatAmount(remaining)}) fazla ödeme alamazsınız.` };
  }
  return { entry: { method, amount } };
}
