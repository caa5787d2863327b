/**
 * An amount with exactly two decimals: the exact value rounded to the nearest hundredth, halves
 * away from zero (what `toFixed` does on the stored binary value), no grouping of thousands.
 */
export function formatAmount(amount: number): string {
  return amount.toFixed(2);
}

/** An amount as the screens show it: two decimals followed by " ₺". */
export function formatLira(amount: number): string {
  return `${formatAmount(amount)} ₺`;
}

/** Amounts in whole hundredths, so that a 0.01 tolerance is compared without binary noise. */
export function toHundredths(amount: number): number {
  return Math.round(amount * 100);
}
