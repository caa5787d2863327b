import type { TableStatus } from '../data/records';

/** The status pill's text on the tables overview. */
export const TableStatusLabels: Record<TableStatus, string> = {
  Empty: 'Boş',
  Occupied: 'Dolu',
  Reserved: 'Rezerve',
  WaitingForBill: 'Hesap İstiyor',
  Cleaning: 'Temizlikte',
  Inactive: 'Pasif',
};

/** Background, text and border classes of the status dot and pill. */
export const TableStatusStyles: Record<TableStatus, string> = {
  Empty: 'bg-green-500/20 text-green-500 border-green-500/30',
  Occupied: 'bg-blue-500/20 text-blue-500 border-blue-500/30',
  Reserved: 'bg-orange-500/20 text-orange-500 border-orange-500/30',
  WaitingForBill: 'bg-purple-500/20 text-purple-500 border-purple-500/30',
  Cleaning: 'bg-yellow-500/20 text-yellow-500 border-yellow-500/30',
  Inactive: 'bg-red-500/20 text-red-500 border-red-500/30',
};

function isKnown(status: string | null): status is TableStatus {
  return status !== null && Object.hasOwn(TableStatusLabels, status);
}

/** An unknown or empty status looks like Empty and has no label. */
export function statusLook(status: string | null): { style: string; label: string } {
  return isKnown(status)
    ? { style: TableStatusStyles[status], label: TableStatusLabels[status] }
    : { style: TableStatusStyles.Empty, label: '' };
}
