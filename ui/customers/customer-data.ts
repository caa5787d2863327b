import { queryOptions } from '@tanstack/react-query';
import { BackendClient, type BackendClientType } from '../data/backend-client';
import { customerKeys } from '../data/query-keys';
import { readKey } from '../data/read-key';
import type { CustomerRecord, Id } from '../data/records';
import { saveRow } from '../frame/record-writes';
import type { CustomerPayload } from './customer-fields';
import { readAllRows } from '../data/read-rows';

// The order screen reads the same key with other columns; this read keeps an entry of its own.
const listShape = { select: '*', order: 'created_at.desc' } as const;

export function fetchCustomers(): Promise<CustomerRecord[]> {
  return readAllRows(() =>
    BackendClient.from('customers').select(listShape.select).order('created_at', { ascending: false }),
  );
}

export const customerListQuery = queryOptions({
  queryKey: readKey(customerKeys.all, listShape),
  queryFn: fetchCustomers,
});

export function saveCustomer(client: BackendClientType, payload: CustomerPayload, editingId: Id | null) {
  return saveRow(client, 'customers', payload, editingId);
}

/** Removed outright; the service unlinks the customer's orders, which stay. */
export function deleteCustomer(client: BackendClientType, id: Id) {
  return client.from('customers').delete().eq('id', id);
}
