import type { ReservationRecord, ReservationStatus } from '../data/records';
import { readCount, unreadableNumber } from '../frame/form-number';
import { timeOfDay } from './reservation-rules';

/** The reservation form, each field as the text of its input. */
export interface ReservationFields {
  customerName: string;
  phone: string;
  date: string;
  time: string;
  partySize: string;
  assignedTableId: string;
  status: ReservationStatus;
  notes: string;
}

/** A new booking's fields, on the given day. */
export function reservationDefaults(day: string): ReservationFields {
  return {
    customerName: '',
    phone: '',
    date: day,
    time: '19:00',
    partySize: '2',
    assignedTableId: '',
    status: 'Pending',
    notes: '',
  };
}

export function reservationFields(row: ReservationRecord): ReservationFields {
  return {
    customerName: row.customer_name,
    phone: row.phone ?? '',
    date: row.date,
    // Hours and minutes only, so that a time the service answered with seconds is saved as HH:MM.
    time: timeOfDay(row.time),
    partySize: String(row.party_size),
    assignedTableId: row.table_id ?? '',
    status: row.status,
    notes: row.notes ?? '',
  };
}

/** Every column but the id, which the service makes. */
export type ReservationPayload = Omit<ReservationRecord, 'id'>;

/** All eight columns on every save; no table is null, a count left blank is 2. */
export function reservationPayload(fields: ReservationFields): ReservationPayload {
  return {
    customer_name: fields.customerName,
    phone: fields.phone,
    date: fields.date,
    time: fields.time,
    party_size: readCount(fields.partySize) ?? 2,
    table_id: fields.assignedTableId === '' ? null : fields.assignedTableId,
    notes: fields.notes,
    status: fields.status,
  };
}

export function checkReservation(fields: ReservationFields): string | null {
  return fields.customerName.trim() === ''
    ? 'Müşteri adı zorunludur'
    : unreadableNumber([fields.partySize], readCount);
}
