import { describe, expect, it } from 'vitest';
import type { ReservationRecord } from '../data/records';
import { checkReservation, reservationDefaults, reservationFields, reservationPayload } from './reservation-fields';

const stored: ReservationRecord = {
  id: 'r1',
  customer_name: 'Mehmet',
  phone: '0555',
  date: '2026-06-14',
  time: '19:30:00',
  party_size: 4,
  table_id: 't1',
  notes: '',
  status: 'Confirmed',
};

describe('reservation form', () => {
  it('starts a new booking on the given day at 19:00 for two, pending, without a table', () => {
    expect(reservationPayload(reservationDefaults('2026-06-20'))).toEqual({
      customer_name: '',
      phone: '',
      date: '2026-06-20',
      time: '19:00',
      party_size: 2,
      table_id: null,
      notes: '',
      status: 'Pending',
    });
  });

  it('copies a row and writes its time back as HH:MM', () => {
    const fields = reservationFields(stored);
    expect(fields).toMatchObject({ time: '19:30', partySize: '4', assignedTableId: 't1', status: 'Confirmed' });
    expect(reservationPayload(fields)).toEqual({
      customer_name: 'Mehmet',
      phone: '0555',
      date: '2026-06-14',
      time: '19:30',
      party_size: 4,
      table_id: 't1',
      notes: '',
      status: 'Confirmed',
    });
  });

  it.each([
    ['6', 6],
    ['12,0', 12],
    ['', 2],
  ])('a guest count of %j is written as %i', (partySize, written) => {
    const fields = { ...reservationDefaults('2026-06-20'), customerName: 'Can', partySize };
    expect(checkReservation(fields)).toBeNull();
    expect(reservationPayload(fields).party_size).toBe(written);
  });

  it.each(['3,7', '0', '-2', 'x'])('refuses a guest count of %j before anything is sent', (partySize) => {
    const fields = { ...reservationDefaults('2026-06-20'), customerName: 'Can', partySize };
    expect(checkReservation(fields)).toBe('Geçerli bir sayı girin.');
  });

  it('refuses a name of blanks only', () => {
    expect(checkReservation({ ...reservationDefaults('2026-06-20'), customerName: '  ' })).toBe('Müşteri adı zorunludur');
    expect(checkReservation({ ...reservationDefaults('2026-06-20'), customerName: ' Can' })).toBeNull();
  });
});
