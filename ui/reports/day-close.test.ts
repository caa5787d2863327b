// @vitest-environment node
import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import type { BackendClientType } from '../data/backend-client';
import { dashboardKeys } from '../data/query-keys';
import type { DashboardMetrics } from './dashboard-metrics';
import { AlreadyClosedRefusal, closeBusinessDay, ClosedNotice, NotLoadedRefusal, WaitingBillRefusal } from './day-close';

const snapshot: DashboardMetrics = {
  businessDayStart: '1970-01-01T00:00:00.000Z',
  totalRevenue: 150,
  cashTotal: 100,
  cardTotal: 37.5,
  transferTotal: 12.5,
  openOrdersCount: 2,
  closedOrdersCount: 3,
  pendingItemsCount: 4,
  waitingBillCount: 0,
  topProducts: [{ name: 'Çay', qty: 7 }],
  topStaff: [{ name: 'Ali', count: 5, total: 150 }],
  orderCount: 5,
};

function setUp(answer: () => Promise<unknown>) {
  const calls: { name: string; params: Record<string, unknown> }[] = [];
  const client = {
    rpc: (name: string, params: Record<string, unknown>) => {
      calls.push({ name, params });
      return answer();
    },
  } as unknown as BackendClientType;
  const queryClient = new QueryClient();
  queryClient.setQueryData(dashboardKeys.metrics, snapshot);
  const notices: string[] = [];
  const close = (held: DashboardMetrics | undefined) =>
    closeBusinessDay(
      client,
      queryClient,
      held,
      { success: (text) => notices.push(`ok ${text}`), error: (text) => notices.push(`error ${text}`) },
    );
  const marked = () => queryClient.getQueryState(dashboardKeys.metrics)?.isInvalidated ?? false;
  return { calls, close, notices, marked };
}

describe('the day close', () => {
  it('sends only the start of the snapshot\'s day, whose figures the service computes, then marks the figures', async () => {
    const { calls, close, notices, marked } = setUp(async () => ({ data: 'r1', error: null }));
    await close({ ...snapshot, businessDayStart: '2026-12-13T23:05:00.123456+00:00' });
    expect(calls).toEqual([
      { name: 'close_business_day', params: { p_report: { business_day_start: '2026-12-13T23:05:00.123456+00:00' } } },
    ]);
    expect(notices).toEqual([`ok ${ClosedNotice}`]);
    expect(marked()).toBe(true);
  });

  it.each<[string, DashboardMetrics | undefined, string]>([
    ['no figures yet', undefined, NotLoadedRefusal],
    ['a table waiting for the bill', { ...snapshot, waitingBillCount: 1 }, WaitingBillRefusal],
  ])('stops before any write with %s', async (_, held, message) => {
    const { calls, close, notices, marked } = setUp(async () => ({ data: 'r1', error: null }));
    await close(held);
    expect(calls).toEqual([]);
    expect(notices).toEqual([`error ${message}`]);
    expect(marked()).toBe(false);
  });

  it.each<[string, () => Promise<unknown>, string, boolean]>([
    ['a refusal of the service', async () => ({ data: null, error: { message: WaitingBillRefusal, code: 'P0001' } }), WaitingBillRefusal, false],
    ['a close made elsewhere first: read again', async () => ({ data: null, error: { message: AlreadyClosedRefusal, code: 'P0001' } }), AlreadyClosedRefusal, true],
    ['a thrown failure', () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to fetch', false],
  ])('reports %s with the message alone', async (_, answer, message, marks) => {
    const { close, notices, marked } = setUp(answer);
    await close(snapshot);
    expect(notices).toEqual([`error ${message}`]);
    expect(marked()).toBe(marks);
  });
});
