// Every key the screens read under, and the keys each write marks stale. Marks go by prefix:
// ['order_items'] reaches the items of every order, ['order', id] that one entry only.
import type { QueryClient, QueryKey } from '@tanstack/react-query';
import type { Department, Id } from './records';

export const areaKeys = { all: ['areas'] } as const;

export const tableKeys = {
  all: ['tables'] as const,
  /** One table with its area, on the order screen. */
  one: (tableId: Id) => ['table', tableId] as const,
};

export const categoryKeys = { all: ['categories'] } as const;
export const productKeys = { all: ['products'] } as const;
export const customerKeys = { all: ['customers'] } as const;

export const orderKeys = {
  /** A table's open order (order screen) or one order by its id (checkout): one shared key. */
  one: (id: Id) => ['order', id] as const,
  open: ['open_orders'] as const,
};

export const orderItemKeys = {
  all: ['order_items'] as const,
  ofOrder: (orderId: Id) => ['order_items', orderId] as const,
};

export const departmentOrderKeys = {
  of: (departmentName: Department) => ['department_orders', departmentName] as const,
};

export const checkoutKeys = {
  items: (orderId: Id) => ['checkout_items', orderId] as const,
  settings: ['settings_print'] as const,
};

export const dashboardKeys = { metrics: ['dashboard_metrics'] } as const;

/** A report is kept to the user whose read produced it: the user's id closes the key. */
export const reportKeys = {
  all: ['reports'] as const,
  of: (period: string, customStart: string, customEnd: string, userId: Id | null) =>
    ['reports', period, customStart, customEnd, userId] as const,
};

export const endOfDayReportKeys = { all: ['end_of_day_reports'] } as const;
export const settingsKeys = { all: ['settings'] } as const;
export const auditLogKeys = { all: ['audit_logs'] } as const;

export const stockKeys = {
  trackedProducts: ['tracked_products'] as const,
  movements: ['stock_movements'] as const,
};

export const reservationKeys = {
  all: ['reservations'] as const,
  ofDay: (selectedDay: string) => ['reservations', selectedDay] as const,
};

export const mobileKeys = {
  tables: ['mobile_tables'] as const,
  categories: ['mobile_categories'] as const,
  products: ['mobile_products'] as const,
  activeOrders: ['mobile_active_order'] as const,
  activeOrder: (tableId: Id) => ['mobile_active_order', tableId] as const,
  orderItems: ['mobile_order_items'] as const,
  orderItemsOf: (orderId: Id) => ['mobile_order_items', orderId] as const,
};

export type RecordPage = 'areas' | 'tables' | 'categories' | 'products' | 'customers' | 'reservations';

const recordPageKeys: Record<RecordPage, readonly QueryKey[]> = {
  areas: [areaKeys.all],
  tables: [tableKeys.all],
  categories: [categoryKeys.all],
  products: [productKeys.all],
  customers: [customerKeys.all],
  reservations: [reservationKeys.all, tableKeys.all],
};

/** The keys each write marks once it has succeeded. */
export const writeMarks = {
  saveRecord: (page: RecordPage): readonly QueryKey[] => recordPageKeys[page],
  deleteRecord: (page: RecordPage): readonly QueryKey[] =>
    page === 'reservations' ? [reservationKeys.all] : recordPageKeys[page],
  setReservationStatus: (): readonly QueryKey[] => [reservationKeys.all, tableKeys.all],
  sendOrder: (tableId: Id): readonly QueryKey[] => [
    tableKeys.all,
    tableKeys.one(tableId),
    orderKeys.one(tableId),
    orderItemKeys.all,
  ],
  requestBill: (tableId: Id): readonly QueryKey[] => [tableKeys.one(tableId), tableKeys.all],
  /** A refused request reads the table and its open order again. */
  requestBillRefused: (tableId: Id): readonly QueryKey[] => [tableKeys.one(tableId), orderKeys.one(tableId)],
  sendMobileOrder: (): readonly QueryKey[] => [mobileKeys.activeOrders, mobileKeys.orderItems],
  requestMobileBill: (): readonly QueryKey[] => [tableKeys.all],
  requestMobileBillRefused: (tableId: Id): readonly QueryKey[] => [mobileKeys.tables, mobileKeys.activeOrder(tableId)],
  setItemStatus: (departmentName: Department): readonly QueryKey[] => [
    departmentOrderKeys.of(departmentName),
  ],
  closeOrder: (orderId: Id): readonly QueryKey[] => [orderKeys.one(orderId), tableKeys.all, orderKeys.open],
  closeBusinessDay: (): readonly QueryKey[] => [dashboardKeys.metrics],
  saveSettings: (): readonly QueryKey[] => [settingsKeys.all],
  recordStockMovement: (): readonly QueryKey[] => [stockKeys.trackedProducts, stockKeys.movements],
};

/** Marks the keys stale together; shown entries are read again at once. */
export async function markStale(queryClient: QueryClient, keys: readonly QueryKey[]): Promise<void> {
  await Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}
