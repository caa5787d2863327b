// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { BackendClientType } from '../data/backend-client';
import {
  computeDashboardMetrics,
  FirstBusinessDayStart,
  readDashboardMetrics,
  type BusinessDayRows,
  type DashboardItemRow,
} from './dashboard-metrics';

const waiter = (full_name: string | null) => ({ full_name });
const product = (name: string | null) => ({ name });
const delivered = (name: string | null, quantity: number): DashboardItemRow => ({
  status: 'Delivered',
  quantity,
  products: name === null ? null : product(name),
});

const day: BusinessDayRows = {
  businessDayStart: '2026-12-13T21:00:00.000Z',
  orders: [
    { status: 'Closed', total_amount: 100, waiter: waiter('Ali') },
    { status: 'Open', total_amount: 40, waiter: waiter('Veli') },
    { status: 'Closed', total_amount: null, waiter: waiter('Ali') },
    { status: 'Closed', total_amount: 12.5, waiter: null },
    { status: 'Closed', total_amount: 7.5, waiter: waiter('') },
    { status: 'Open', total_amount: null, waiter: [waiter('Veli')] },
  ],
  payments: [
    { method: 'Cash', amount: 50 },
    { method: 'CreditCard', amount: 62.5 },
    { method: 'Transfer', amount: 7.5 },
    { method: 'Complimentary', amount: 99 },
    { method: 'Cash', amount: null },
  ],
  items: [
    { status: 'Pending', quantity: 4, products: product('Çay') },
    { status: 'Preparing', quantity: 1, products: product('Çay') },
    { status: 'Ready', quantity: 9, products: product('Ayran') },
    delivered('Çay', 2),
    delivered(null, 1),
    delivered('', 1),
    delivered('Su', 3),
  ],
  waitingBillCount: 2,
};

describe('DashboardMetrics', () => {
  it('sums by status and method; Complimentary in no sum, Ready items in no count', () => {
    expect(computeDashboardMetrics(day)).toEqual({
      businessDayStart: '2026-12-13T21:00:00.000Z',
      totalRevenue: 120,
      cashTotal: 50,
      cardTotal: 62.5,
      transferTotal: 7.5,
      openOrdersCount: 2,
      closedOrdersCount: 4,
      pendingItemsCount: 2,
      waitingBillCount: 2,
      topProducts: [
        { name: 'Su', qty: 3 },
        { name: 'Çay', qty: 2 },
        { name: 'Bilinmeyen Ürün', qty: 2 },
      ],
      topStaff: [
        { name: 'Ali', count: 2, total: 100 },
        { name: 'Veli', count: 2, total: 0 },
        { name: 'Bilinmiyor', count: 2, total: 20 },
      ],
      orderCount: 6,
    });
  });

  it('keeps the first five by first occurrence among equal keys', () => {
    const items = ['A', 'B', 'C', 'D', 'E', 'F'].map((name, i) => delivered(name, i === 0 ? 9 : i >= 4 ? 1 : 5));
    const { topProducts } = computeDashboardMetrics({ ...day, items });
    expect(topProducts.map((p) => p.name)).toEqual(['A', 'B', 'C', 'D', 'E']);

    const orders = ['P', 'Q', 'R', 'S', 'T', 'U', 'U'].map((name) => ({ status: 'Open', total_amount: 0, waiter: waiter(name) }));
    expect(computeDashboardMetrics({ ...day, orders }).topStaff.map((s) => s.name)).toEqual(['U', 'P', 'Q', 'R', 'S']);
  });
});

/** Answers each read in turn; a request "fails" when its answer is an error. */
function scriptedClient(answers: { data?: unknown; error?: unknown; count?: number | null; throws?: boolean }[]) {
  const reads: string[] = [];
  const from = (table: string) => {
    const answer = answers[reads.length] ?? {};
    reads.push(table);
    const request = {
      select: () => request,
      order: () => request,
      limit: () => request,
      single: () => request,
      gte: () => request,
      range: () => request,
      eq: () => request,
      then: (ok: (value: unknown) => unknown, failed: (error: unknown) => unknown) =>
        answer.throws
          ? Promise.reject(new Error('network')).then(ok, failed)
          : Promise.resolve({ data: answer.data ?? null, error: answer.error ?? null, count: answer.count ?? null }).then(ok, failed),
    };
    return request;
  };
  return { client: { from } as unknown as BackendClientType, reads };
}

describe('the read of the business day', () => {
  it('takes the sentinel start and zeros when every read fails', async () => {
    const failed = { error: { message: 'denied' } };
    const { client, reads } = scriptedClient([{ error: { code: 'PGRST116' } }, failed, { throws: true }, failed, failed]);
    const metrics = await readDashboardMetrics(client);
    expect(reads).toEqual(['end_of_day_reports', 'orders', 'payments', 'order_items', 'tables']);
    expect(metrics).toMatchObject({ businessDayStart: FirstBusinessDayStart, orderCount: 0, waitingBillCount: 0, totalRevenue: 0 });
  });

  it('starts at the latest report end as the service gave it', async () => {
    const { client } = scriptedClient([
      { data: { business_day_end: '2026-12-14T01:02:03.456Z' } },
      { data: [{ status: 'Closed', total_amount: 10, waiter: null }] },
      { data: [] },
      { data: [] },
      { count: 3 },
    ]);
    expect(await readDashboardMetrics(client)).toMatchObject({
      businessDayStart: '2026-12-14T01:02:03.456Z',
      orderCount: 1,
      totalRevenue: 10,
      waitingBillCount: 3,
    });
  });
});
