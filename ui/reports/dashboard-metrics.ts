// The live figures of the business day, computed by the page from the day's rows at each read.
import type { BackendClientType } from '../data/backend-client';
import { readAllRowsOrNone } from '../data/read-rows';
import type { StaffPerformanceEntry, TopProductEntry } from '../data/records';
import { addTo, embeddedText } from './embedded-name';

/** The start of the first business day, before any report exists. */
export const FirstBusinessDayStart = '1970-01-01T00:00:00.000Z';

export interface DashboardMetrics {
  businessDayStart: string;
  totalRevenue: number;
  cashTotal: number;
  cardTotal: number;
  transferTotal: number;
  openOrdersCount: number;
  closedOrdersCount: number;
  pendingItemsCount: number;
  waitingBillCount: number;
  topProducts: TopProductEntry[];
  topStaff: StaffPerformanceEntry[];
  orderCount: number;
}

export interface DashboardOrderRow {
  status: string;
  total_amount: number | null;
  waiter?: unknown;
}

export interface DashboardPaymentRow {
  amount: number | null;
  method: string;
}

export interface DashboardItemRow {
  status: string;
  quantity: number;
  products?: unknown;
}

export interface BusinessDayRows {
  businessDayStart: string;
  orders: DashboardOrderRow[];
  payments: DashboardPaymentRow[];
  items: DashboardItemRow[];
  waitingBillCount: number;
}

const moneyCard: Record<string, 'cashTotal' | 'cardTotal' | 'transferTotal'> = {
  Cash: 'cashTotal',
  CreditCard: 'cardTotal',
  Transfer: 'transferTotal',
};

export function computeDashboardMetrics(rows: BusinessDayRows): DashboardMetrics {
  const metrics: DashboardMetrics = {
    businessDayStart: rows.businessDayStart,
    totalRevenue: 0,
    cashTotal: 0,
    cardTotal: 0,
    transferTotal: 0,
    openOrdersCount: 0,
    closedOrdersCount: 0,
    pendingItemsCount: 0,
    waitingBillCount: rows.waitingBillCount,
    topProducts: [],
    topStaff: [],
    orderCount: rows.orders.length,
  };
  const staff = new Map<string, StaffPerformanceEntry>();
  for (const order of rows.orders) {
    const closedTotal = order.status === 'Closed' ? (order.total_amount ?? 0) : 0;
    if (order.status === 'Open') metrics.openOrdersCount += 1;
    if (order.status === 'Closed') {
      metrics.closedOrdersCount += 1;
      metrics.totalRevenue += closedTotal;
    }
    const name = embeddedText(order.waiter, 'full_name', 'Bilinmiyor');
    addTo(staff, name, () => ({ name, count: 0, total: 0 }), (entry) => {
      entry.count += 1;
      entry.total += closedTotal;
    });
  }
  for (const payment of rows.payments) {
    const card = moneyCard[payment.method];
    if (card) metrics[card] += payment.amount ?? 0;
  }
  const products = new Map<string, TopProductEntry>();
  for (const item of rows.items) {
    if (item.status === 'Pending' || item.status === 'Preparing') metrics.pendingItemsCount += 1;
    if (item.status !== 'Delivered') continue;
    const name = embeddedText(item.products, 'name', 'Bilinmeyen Ürün');
    addTo(products, name, () => ({ name, qty: 0 }), (entry) => (entry.qty += item.quantity));
  }
  // Array sort is stable: equal keys keep the order in which their names first occurred.
  metrics.topProducts = [...products.values()].sort((a, b) => b.qty - a.qty).slice(0, 5);
  metrics.topStaff = [...staff.values()].sort((a, b) => b.count - a.count).slice(0, 5);
  return metrics;
}

/**
 * Five reads, one after the other, each paged through to its last row; a failed one counts as no
 * rows (or a count of 0), so this never fails.
 */
export async function readBusinessDayRows(client: BackendClientType): Promise<BusinessDayRows> {
  const latest = await client
    .from('end_of_day_reports')
    .select('business_day_end')
    .order('business_day_end', { ascending: false })
    .limit(1)
    .single()
    .then(
      (answer) => (answer.data as { business_day_end?: unknown } | null)?.business_day_end,
      () => null,
    );
  const businessDayStart = typeof latest === 'string' && latest !== '' ? latest : FirstBusinessDayStart;
  // In the order the rows were stored, as the day close walks them.
  const readSince = <T>(table: string, columns: string) =>
    readAllRowsOrNone<T>(() => client.from(table).select(columns).gte('created_at', businessDayStart).order('created_at'));
  const orders = await readSince<DashboardOrderRow>('orders', 'id, total_amount, status, created_at, waiter:profiles(full_name)');
  const payments = await readSince<DashboardPaymentRow>('payments', 'amount, method, created_at');
  const items = await readSince<DashboardItemRow>('order_items', 'id, quantity, product_id, status, products(name), created_at');
  const waitingBillCount = await client
    .from('tables')
    .select('*', { count: 'exact', head: true })
    .eq('status', 'WaitingForBill')
    .then(
      (answer) => answer.count ?? 0,
      () => 0,
    );
  return { businessDayStart, orders, payments, items, waitingBillCount };
}

export async function readDashboardMetrics(client: BackendClientType): Promise<DashboardMetrics> {
  return computeDashboardMetrics(await readBusinessDayRows(client));
}
