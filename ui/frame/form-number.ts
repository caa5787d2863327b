// Form fields hold the text of their inputs; a number is read from the leading number of that
// text when the form is saved ("2.7" reads 2 as a whole number), else the field's own fallback.

/** The whole number at the start of the text (an optional sign and digits), or the fallback. */
export function readWholeNumber(text: string, fallback: number): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? fallback : value;
}

/** The decimal at the start of the text (point and exponent allowed), or the fallback. */
export function readDecimal(text: string, fallback: number): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : fallback;
}

/** A whole number that must be positive to mean anything (a capacity): 0 reads as the fallback. */
export function readCount(text: string, fallback: number): number {
  return readWholeNumber(text, fallback) || fallback;
}

/** A stored number as the text of its input; empty when nothing is stored. */
export function numberText(value: number | null | undefined, whenEmpty = ''): string {
  return value === null || value === undefined ? whenEmpty : String(value);
}
