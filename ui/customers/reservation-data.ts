import { queryOptions } from '@tanstack/react-query';
import { BackendClient, type BackendClientType } from '../data/backend-client';
import { ActiveRowFilter } from '../data/active-rows';
import { reservationKeys, tableKeys } from '../data/query-keys';
import { readKey } from '../data/read-key';
import type { Id, ReservationRecord, ReservationStatus } from '../data/records';
import { saveRow } from '../frame/record-writes';
import type { ReservationPayload } from './reservation-fields';
import { tableToReserve } from './reservation-rules';
import { readAllRows } from '../data/read-rows';

export interface ListedReservation extends ReservationRecord {
  tables: { id: Id; name: string; areas: { name: string } | null } | null;
}

export interface TableChoice {
  id: Id;
  name: string;
  areas: { name: string } | null;
}

const daySelect = '*, tables(id, name, areas(name))';

export function fetchReservationsOf(day: string): Promise<ListedReservation[]> {
  return readAllRows(() =>
    BackendClient.from('reservations').select(daySelect).eq('date', day).order('time', { ascending: true }),
  );
}

export function reservationDayQuery(day: string) {
  return queryOptions({ queryKey: reservationKeys.ofDay(day), queryFn: () => fetchReservationsOf(day) });
}

// The tables overview and the table page read the same key with other columns.
const tableChoiceShape = { select: 'id, name, areas(name)', filter: ActiveRowFilter };

export function fetchTableChoices(): Promise<TableChoice[]> {
  return readAllRows(() => BackendClient.from('tables').select(tableChoiceShape.select).or(ActiveRowFilter));
}

export const tableChoiceQuery = queryOptions({
  queryKey: readKey(tableKeys.all, tableChoiceShape),
  queryFn: fetchTableChoices,
});

/** Marks the table reserved. Its answer is not looked at: the booking stands either way. */
async function reserveTable(client: BackendClientType, tableId: Id): Promise<void> {
  await client.from('tables').update({ status: 'Reserved' }).eq('id', tableId);
}

/** Saves the booking; once it is stored, a confirmed booking with a table reserves that table. */
export async function saveReservation(client: BackendClientType, payload: ReservationPayload, editingId: Id | null) {
  const { error } = await saveRow(client, 'reservations', payload, editingId);
  if (error) return { error };
  const tableId = tableToReserve(payload.status, payload.table_id);
  if (tableId !== null) await reserveTable(client, tableId);
  return { error: null };
}

/** A card's step; a confirmation that carries a table reserves it once the status is stored. */
export async function setReservationStatus(
  client: BackendClientType,
  id: Id,
  status: ReservationStatus,
  tableId: Id | null,
) {
  const { error } = await client.from('reservations').update({ status }).eq('id', id);
  if (error) return { error };
  const reserved = tableToReserve(status, tableId);
  if (reserved !== null) await reserveTable(client, reserved);
  return { error: null };
}

/** Removed outright; its table keeps whatever status it has. */
export function deleteReservation(client: BackendClientType, id: Id) {
  return client.from('reservations').delete().eq('id', id);
}
