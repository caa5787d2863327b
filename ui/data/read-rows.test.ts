// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { PageSize, readAllRows, type PagedRead } from './read-rows';

/** A service of `total` rows that answers at most a page of them, failing at page `failAt`. */
function service(total: number, failAt?: number) {
  const asked: string[] = [];
  const read = (): PagedRead => {
    const orders: string[] = [];
    const builder: PagedRead = {
      order(column) {
        orders.push(column);
        return builder;
      },
      range(from, to) {
        asked.push(`${orders.join(',')} ${from}-${to}`);
        if (asked.length === failAt) return Promise.resolve({ data: null, error: { message: 'down' } });
        const last = Math.min(to, from + PageSize - 1, total - 1);
        const data = Array.from({ length: Math.max(0, last - from + 1) }, (_, i) => from + i);
        return Promise.resolve({ data, error: null });
      },
    };
    return builder.order('created_at');
  };
  return { read, asked };
}

describe('readAllRows', () => {
  // Past a full page, the page after the next is asked for at once: one request ends up unread.
  const cases: [number, number][] = [
    [0, 1],
    [1, 1],
    [PageSize - 1, 1],
    [PageSize, 3],
    [2500, 4],
  ];
  it.each(cases)('reads all %i rows in %i requests, ordered to the id', async (total, requests) => {
    const { read, asked } = service(total);
    const rows = await readAllRows<number>(read);
    expect(rows).toEqual(Array.from({ length: total }, (_, i) => i));
    expect(asked).toEqual(
      Array.from({ length: requests }, (_, i) => `created_at,id ${i * PageSize}-${(i + 1) * PageSize - 1}`),
    );
  });

  it('throws when a later page fails, never answering part of the rows', async () => {
    const { read } = service(2500, 2);
    await expect(readAllRows(read)).rejects.toEqual({ message: 'down' });
  });
});
