import { describe, expect, it } from 'vitest';
import { cardStatusStep, currentUtcDay, ReservationStatusChoices, tableToReserve, timeOfDay } from './reservation-rules';

describe('reservation day and time', () => {
  it.each([
    // 01:30 in a venue three hours east of UTC is still the previous day in UTC.
    ['2026-06-15T01:30:00+03:00', '2026-06-14'],
    ['2026-06-15T03:00:00+03:00', '2026-06-15'],
    ['2026-12-31T23:59:59Z', '2026-12-31'],
  ])('at %s the day is %s', (moment, day) => {
    expect(currentUtcDay(new Date(moment))).toBe(day);
  });

  it.each([
    ['19:00', '19:00'],
    ['19:00:00', '19:00'],
    ['08:05:30', '08:05'],
  ])('a stored time %s shows as %s', (stored, shown) => {
    expect(timeOfDay(stored)).toBe(shown);
  });
});

describe('reservation status steps', () => {
  it('confirms a pending booking with its table, then marks arrival without it', () => {
    expect(cardStatusStep('Pending')).toEqual({ label: 'Onayla', to: 'Confirmed', withTable: true });
    expect(cardStatusStep('Confirmed')).toEqual({ label: 'Geldi İşaretle', to: 'Arrived', withTable: false });
  });

  it.each([['Arrived'], ['Cancelled']] as const)('%s offers no step', (status) => {
    expect(cardStatusStep(status)).toBeNull();
  });

  it('reaches Cancelled only through the form', () => {
    expect(ReservationStatusChoices).toContain('Cancelled');
    expect(ReservationStatusChoices.map((status) => cardStatusStep(status)?.to)).not.toContain('Cancelled');
  });

  it.each([
    ['Confirmed', 't1', 't1'],
    ['Confirmed', null, null],
    ['Pending', 't1', null],
    ['Arrived', 't1', null],
    ['Cancelled', 't1', null],
  ] as const)('%s with table %s reserves %s', (status, tableId, reserved) => {
    expect(tableToReserve(status, tableId)).toBe(reserved);
  });
});
