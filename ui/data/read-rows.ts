/**
 * The rows of a read, or the service's error thrown, so that the cache retries the read once and
 * the screen then shows its empty state.
 */
export async function readRows<T>(request: PromiseLike<{ data: unknown; error: unknown }>): Promise<T> {
  const { data, error } = await request;
  if (error) throw error;
  return data as T;
}

/** The most rows the hosted service answers to one read (its default cap; the local one's too). */
export const PageSize = 1000;

/** A read that can be ordered further and asked for one range of its rows. */
export interface PagedRead {
  order(column: string, options?: { ascending?: boolean }): PagedRead;
  range(from: number, to: number): PromiseLike<{ data: unknown; error: unknown }>;
}

/**
 * Every row of a read, page after page until a short page, so that no list or figure is cut at the
 * service's row cap. `read` builds the read anew for each page with its own filters and order;
 * `id` closes the order, so that no row is skipped or repeated between pages. A failed page
 * throws: a part of the rows would show figures that are silently too low.
 */
export async function readAllRows<T>(read: () => PagedRead): Promise<T[]> {
  const rows: T[] = [];
  for (;;) {
    const from = rows.length;
    const page = (await readRows<T[] | null>(read().order('id').range(from, from + PageSize - 1))) ?? [];
    for (const row of page) rows.push(row);
    if (page.length < PageSize) return rows;
  }
}
