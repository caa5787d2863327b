import type { Id, ReservationStatus } from '../data/records';

/** Today's date in UTC (yyyy-MM-dd), not the local one: the day the page opens on. */
export function currentUtcDay(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** Hours and minutes of a stored time; the service may answer HH:MM:SS. */
export function timeOfDay(time: string): string {
  return time.slice(0, 5);
}

export const ReservationStatusChoices: readonly ReservationStatus[] = ['Pending', 'Confirmed', 'Arrived', 'Cancelled'];

export const ReservationStatusLabels: Record<ReservationStatus, string> = {
  Pending: 'Bekliyor',
  Confirmed: 'Onaylandı',
  Arrived: 'Geldi',
  Cancelled: 'İptal',
};

export const ReservationStatusStyles: Record<ReservationStatus, string> = {
  Pending: 'bg-orange-500/10 text-orange-500 border-orange-500/20',
  Confirmed: 'bg-blue-500/10 text-blue-500 border-blue-500/20',
  Arrived: 'bg-green-500/10 text-green-500 border-green-500/20',
  Cancelled: 'bg-red-500/10 text-red-500 border-red-500/20',
};

export interface StatusStep {
  label: string;
  to: ReservationStatus;
  /** Whether the step passes the reservation's table along, so that it becomes reserved. */
  withTable: boolean;
}

/** The one step a card offers for a status; arrived and cancelled bookings offer none. */
export function cardStatusStep(status: ReservationStatus): StatusStep | null {
  if (status === 'Pending') return { label: 'Onayla', to: 'Confirmed', withTable: true };
  if (status === 'Confirmed') return { label: 'Geldi İşaretle', to: 'Arrived', withTable: false };
  return null;
}

/** The table a write reserves: only a confirmed booking with a table reserves one. */
export function tableToReserve(status: ReservationStatus, tableId: Id | null): Id | null {
  return status === 'Confirmed' && tableId ? tableId : null;
}
