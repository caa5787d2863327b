// Calls of the service's server-side operations: each runs as one transaction on the service.
import type { BackendClientType } from './backend-client';
import type { Id, PaymentMethod, StockMovementType } from './records';

export type SendSource = 'desktop' | 'mobile';

export interface SendLine {
  product_id: Id;
  quantity: number;
  /** The price the cart holds for one unit. */
  unit_price: number;
  notes: string;
}

export interface SendOrderInput {
  tableId: Id;
  source: SendSource;
  /** The desktop screen's customer choice; null for none and for every mobile send. */
  customerId: Id | null;
  items: SendLine[];
}

export interface ClosePayment {
  method: PaymentMethod;
  amount: number;
}

export interface CloseOrderInput {
  orderId: Id;
  discountPercent: number;
  serviceChargePercent: number;
  payments: ClosePayment[];
  /** The ids of the items the screen billed, in the order it read them. */
  itemIds: Id[];
}

export interface StockMovementInput {
  productId: Id;
  type: StockMovementType;
  /** The amount moved, or for `Adjustment` the new level. */
  quantity: number;
  notes: string | null;
}

function callOperation<T>(client: BackendClientType, name: string, params: Record<string, unknown>) {
  return client.rpc(name, params) as unknown as PromiseLike<OperationAnswer<T>>;
}

/** Adds the lines to the table's open order (opening one if needed); answers the order's id. */
export function callSendOrder(client: BackendClientType, input: SendOrderInput) {
  return callOperation<Id>(client, 'send_order', {
    p_table_id: input.tableId,
    p_source: input.source,
    p_customer_id: input.customerId,
    p_items: input.items,
  });
}

/** Takes the payments and closes the order; answers the order's id. */
export function callCloseOrder(client: BackendClientType, input: CloseOrderInput) {
  return callOperation<Id>(client, 'close_order', {
    p_order_id: input.orderId,
    p_discount_percent: input.discountPercent,
    p_service_charge_percent: input.serviceChargePercent,
    p_payments: input.payments,
    p_item_ids: input.itemIds,
  });
}

/** Marks the table as waiting for the bill, refused when it has no open order; answers its id. */
export function callRequestBill(client: BackendClientType, tableId: Id) {
  return callOperation<Id>(client, 'request_bill', { p_table_id: tableId });
}

/** Writes one stock-journal row and the product's level; answers the new level. */
export function callRecordStockMovement(client: BackendClientType, input: StockMovementInput) {
  return callOperation<number>(client, 'record_stock_movement', {
    p_product_id: input.productId,
    p_type: input.type,
    p_quantity: input.quantity,
    p_notes: input.notes,
  });
}

/**
 * Closes the business day the page showed, named by its start: the service computes the report
 * from the day's rows, closes open orders and delivers waiting items; answers the report's id.
 */
export function callCloseBusinessDay(client: BackendClientType, businessDayStart: string) {
  return callOperation<Id>(client, 'close_business_day', { p_report: { business_day_start: businessDayStart } });
}

export interface OperationError {
  message: string;
  code: string;
}

export type OperationAnswer<T> = { data: T; error: null } | { data: null; error: OperationError };
