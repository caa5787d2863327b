// The realtime channels the screens hold, and the keys a change on each marks.
import type { QueryKey } from '@tanstack/react-query';
import { dashboardKeys, departmentOrderKeys, mobileKeys, orderKeys, productKeys, tableKeys } from './query-keys';
import type { PublishedTable, RowChange } from './realtime';
import type { Department, Id } from './records';

export interface ChannelDefinition {
  name: string;
  tables: readonly PublishedTable[];
}

export const Channels = {
  dashboard: { name: 'dashboard-realtime', tables: ['orders', 'order_items', 'payments', 'tables'] },
  tablesOverview: { name: 'public:tables:pos', tables: ['tables'] },
  tableOrder: { name: 'adisyon-realtime', tables: ['products'] },
  departmentDisplay: { name: 'public:order_items', tables: ['order_items'] },
  cashierBoard: { name: 'public:orders:cashier', tables: ['orders'] },
  mobileWaiter: { name: 'mobile-pos-realtime', tables: ['tables', 'products', 'orders'] },
} as const satisfies Record<string, ChannelDefinition>;

export const channelMarks = {
  dashboard: (): readonly QueryKey[] => [dashboardKeys.metrics],
  tablesOverview: (): readonly QueryKey[] => [tableKeys.all],
  tableOrder: (): readonly QueryKey[] => [productKeys.all],
  cashierBoard: (): readonly QueryKey[] => [orderKeys.open],
  /** A row of the display's own department, or any deletion. */
  departmentDisplay: (change: RowChange, departmentName: Department): readonly QueryKey[] => {
    const ownDepartment = (change.new as { department?: unknown }).department === departmentName;
    return ownDepartment || change.eventType === 'DELETE' ? [departmentOrderKeys.of(departmentName)] : [];
  },
  /** Orders mark only the chosen table's open order, and nothing while no table is chosen. */
  mobileWaiter: (change: RowChange, chosenTableId: Id | null): readonly QueryKey[] => {
    if (change.table === 'tables') return [mobileKeys.tables];
    if (change.table === 'products') return [mobileKeys.products];
    if (change.table === 'orders' && chosenTableId !== null) return [mobileKeys.activeOrder(chosenTableId)];
    return [];
  },
};
