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
 * `id` closes the order, so that no row is skipped or repeated between pages. Past a full page the
 * one after the next is asked for at once, so that a long read waits on about half as many round
 * trips. A failed page throws: a part of the rows would show figures that are silently too low.
 */
export async function readAllRows<T>(read: () => PagedRead): Promise<T[]> {
  const page = (from: number) => {
    const rows = readRows<T[] | null>(read().order('id').range(from, from + PageSize - 1)).then((got) => got ?? []);
    rows.catch(() => {}); // a page asked for ahead may go unread
    return rows;
  };
  const rows: T[] = [];
  let next = page(0);
  let ahead: Promise<T[]> | undefined;
  for (;;) {
    const current = await next;
    for (const row of current) rows.push(row);
    if (current.length < PageSize) return rows;
    next = ahead ?? page(rows.length);
    ahead = page(rows.length + PageSize);
  }
}

/** As readAllRows, for the reads whose failure counts as no rows (the dashboard and the reports). */
export function readAllRowsOrNone<T>(read: () => PagedRead): Promise<T[]> {
  return readAllRows<T>(read).catch(() => []);
}
