/**
 * A text column of a row embedded in a read (`waiter:profiles(full_name)`, `products(name)`): the
 * service gives one object, or a list when the link is read the other way; empty or missing gives
 * the fallback.
 */
export function embeddedText(embedded: unknown, column: string, fallback: string): string {
  const row: unknown = Array.isArray(embedded) ? embedded[0] : embedded;
  const value = (row as Record<string, unknown> | null | undefined)?.[column];
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** Adds `amount` to the entry of `name`, creating it on first occurrence; a Map keeps that order. */
export function addTo<T>(entries: Map<string, T>, name: string, create: () => T, add: (entry: T) => void): void {
  let entry = entries.get(name);
  if (entry === undefined) {
    entry = create();
    entries.set(name, entry);
  }
  add(entry);
}
