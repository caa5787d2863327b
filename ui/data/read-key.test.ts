// @vitest-environment node
import { QueryClient, QueryObserver, type QueryKey } from '@tanstack/react-query';
import { afterEach, describe, expect, it } from 'vitest';
import { areaKeys, markStale, orderKeys, writeMarks } from './query-keys';
import { readKey } from './read-key';

const clients: QueryClient[] = [];
afterEach(() => clients.splice(0).forEach((client) => client.clear()));

function newClient() {
  const client = new QueryClient({ defaultOptions: { queries: { staleTime: 300_000, retry: false } } });
  clients.push(client);
  return client;
}

/** Watches one read like a shown screen does and counts how often it ran. */
function watch(client: QueryClient, queryKey: QueryKey, rows: string[]) {
  const read = { runs: 0 };
  const observer = new QueryObserver(client, {
    queryKey,
    queryFn: async () => {
      read.runs += 1;
      return rows;
    },
  });
  const stop = observer.subscribe(() => {});
  return { read, observer, stop };
}

async function settle(client: QueryClient) {
  while (client.isFetching() > 0) await new Promise((resolve) => setTimeout(resolve, 0));
}

describe('shared keys', () => {
  it('serves each read its own rows and lets a mark of the key reach them all', async () => {
    const client = newClient();
    const list = watch(client, readKey(areaKeys.all, { select: '*', filter: 'active', order: 'sort_order' }), ['list']);
    const lookup = watch(client, readKey(areaKeys.all, { select: 'id, name', filter: 'active' }), ['lookup']);
    const tabs = watch(client, readKey(areaKeys.all, { select: 'id, name', filter: 'active', order: 'sort_order' }), ['tabs']);
    await settle(client);
    expect([list, lookup, tabs].map((w) => w.observer.getCurrentResult().data)).toEqual([['list'], ['lookup'], ['tabs']]);

    await markStale(client, writeMarks.saveRecord('areas'));
    await settle(client);
    expect([list, lookup, tabs].map((w) => w.read.runs)).toEqual([2, 2, 2]);
    [list, lookup, tabs].forEach((w) => w.stop());
  });

  it('marks only the entries below the exact key a write names', async () => {
    const client = newClient();
    const shape = { select: '*' };
    const tableA = watch(client, readKey(orderKeys.one('A'), shape), ['A']);
    const tableB = watch(client, readKey(orderKeys.one('B'), shape), ['B']);
    const checkout = watch(client, readKey(orderKeys.one('order-7'), { select: '*, tables(name)' }), ['7']);
    await settle(client);

    await markStale(client, writeMarks.sendOrder('A'));
    await settle(client);
    expect([tableA.read.runs, tableB.read.runs, checkout.read.runs]).toEqual([2, 1, 1]);

    await markStale(client, writeMarks.closeOrder('order-7'));
    await settle(client);
    expect([tableA.read.runs, tableB.read.runs, checkout.read.runs]).toEqual([2, 1, 2]);
    [tableA, tableB, checkout].forEach((w) => w.stop());
  });

  it('leaves an entry no screen shows stale until it is read again', async () => {
    const client = newClient();
    const key = readKey(areaKeys.all, { select: '*' });
    await client.fetchQuery({ queryKey: key, queryFn: async () => ['old'] });
    await markStale(client, [areaKeys.all]);
    expect(client.getQueryState(key)?.isInvalidated).toBe(true);
    expect(client.getQueryData(key)).toEqual(['old']);
  });
});
