// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { BackendClientType } from './backend-client';
import { callCloseBusinessDay, callCloseOrder, callRecordStockMovement, callRequestBill, callSendOrder } from './operations';

// The service's operation contract, shared with the service's own tests.
const contract = JSON.parse(
  readFileSync(new URL('../../tests/cases/operations.json', import.meta.url), 'utf8'),
) as { operations: Record<string, { params: Record<string, string> }> };

function recordingClient() {
  const calls: { name: string; params: Record<string, unknown> }[] = [];
  const client = {
    rpc: (name: string, params: Record<string, unknown>) => {
      calls.push({ name, params });
      return Promise.resolve({ data: null, error: null });
    },
  };
  return { client: client as unknown as BackendClientType, calls };
}

describe('operation calls', () => {
  it.each<[string, (client: BackendClientType) => unknown, Record<string, unknown>]>([
    [
      'send_order',
      (client) =>
        callSendOrder(client, {
          tableId: 't1',
          source: 'desktop',
          customerId: null,
          items: [{ product_id: 'p1', quantity: 2, unit_price: 12.5, notes: '' }],
        }),
      {
        p_table_id: 't1',
        p_source: 'desktop',
        p_customer_id: null,
        p_items: [{ product_id: 'p1', quantity: 2, unit_price: 12.5, notes: '' }],
      },
    ],
    [
      'close_order',
      (client) =>
        callCloseOrder(client, {
          orderId: 'o1',
          discountPercent: 10,
          serviceChargePercent: 5,
          payments: [{ method: 'Cash', amount: 20 }],
          itemIds: ['i1', 'i2'],
        }),
      {
        p_order_id: 'o1',
        p_discount_percent: 10,
        p_service_charge_percent: 5,
        p_payments: [{ method: 'Cash', amount: 20 }],
        p_item_ids: ['i1', 'i2'],
      },
    ],
    ['request_bill', (client) => callRequestBill(client, 't1'), { p_table_id: 't1' }],
    [
      'record_stock_movement',
      (client) => callRecordStockMovement(client, { productId: 'p1', type: 'Adjustment', quantity: 4, notes: null }),
      { p_product_id: 'p1', p_type: 'Adjustment', p_quantity: 4, p_notes: null },
    ],
    [
      'close_business_day',
      (client) => callCloseBusinessDay(client, '1970-01-01T00:00:00.000Z'),
      { p_report: { business_day_start: '1970-01-01T00:00:00.000Z' } },
    ],
  ])('%s sends the contract parameters', (name, call, params) => {
    const { client, calls } = recordingClient();
    void call(client);
    expect(calls).toEqual([{ name, params }]);
    expect(Object.keys(params).sort()).toEqual(Object.keys(contract.operations[name]?.params ?? {}).sort());
  });
});
