// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { channelMarks } from './channels';
import type { RowChange } from './realtime';

function change(table: string, eventType: string, row: Record<string, unknown>): RowChange {
  return { table, eventType, new: row, old: {}, schema: 'public' } as unknown as RowChange;
}

describe('channel marks', () => {
  it.each<[string, RowChange, unknown[]]>([
    ['an own-department insert', change('order_items', 'INSERT', { department: 'Kitchen' }), [['department_orders', 'Kitchen']]],
    ['an own-department update', change('order_items', 'UPDATE', { department: 'Kitchen' }), [['department_orders', 'Kitchen']]],
    ['another department', change('order_items', 'INSERT', { department: 'Bar' }), []],
    ['any deletion', change('order_items', 'DELETE', {}), [['department_orders', 'Kitchen']]],
  ])('kitchen display: %s', (_, rowChange, marks) => {
    expect(channelMarks.departmentDisplay(rowChange, 'Kitchen')).toEqual(marks);
  });

  it.each<[string, RowChange, string | null, unknown[]]>([
    ['a table with none chosen', change('tables', 'UPDATE', {}), null, [['mobile_tables']]],
    ['a product', change('products', 'UPDATE', {}), 'T1', [['mobile_products']]],
    ['an order with a table chosen', change('orders', 'INSERT', {}), 'T1', [['mobile_active_order', 'T1']]],
    ['an order with none chosen', change('orders', 'INSERT', {}), null, []],
  ])('mobile waiter screen: %s', (_, rowChange, chosen, marks) => {
    expect(channelMarks.mobileWaiter(rowChange, chosen)).toEqual(marks);
  });
});
