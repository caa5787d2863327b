// Form fields hold the text of their inputs. Staff type a number with a comma or a point before
// its decimals ("12,50", "12.50"); the web view's own number input reads the comma as a thousands
// mark in every locale (12,50 becomes 1250), so number fields are text inputs read here.

/** The notice of a field that holds text that is no number, shown before anything is sent. */
export const NotANumber = 'Geçerli bir sayı girin.';

const typedNumber = /^[+-]?(\d+([.,]\d*)?|[.,]\d+)$/;

/** The number typed, with a comma or a point before the decimals; null when the text is none. */
export function readTypedNumber(text: string): number | null {
  const trimmed = text.trim();
  return typedNumber.test(trimmed) ? Number(trimmed.replace(',', '.')) : null;
}

/** A count of seats or guests: a whole number from 1, or null. */
export function readCount(text: string): number | null {
  const value = readTypedNumber(text);
  return value !== null && Number.isInteger(value) && value >= 1 ? value : null;
}

/**
 * `NotANumber` when a field holds text that `read` cannot read, else null. A blank field is no
 * refusal: it takes its fallback (or, where the input is required, the web view refuses it).
 */
export function unreadableNumber(texts: readonly string[], read = readTypedNumber): string | null {
  return texts.some((text) => text.trim() !== '' && read(text) === null) ? NotANumber : null;
}

/** The whole number at the start of the text (an optional sign and digits), or the fallback. */
export function readWholeNumber(text: string, fallback: number): number {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? fallback : value;
}

/** A stored number as the text of its input; empty when nothing is stored. */
export function numberText(value: number | null | undefined, whenEmpty = ''): string {
  return value === null || value === undefined ? whenEmpty : String(value);
}
