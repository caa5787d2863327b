import type { OrderItemStatus, Timestamp } from '../data/records';

const LateAfterMinutes = 15;

/**
 * A card is late after more than 15 minutes against the board's clock (the last tick, not the
 * present moment); waiting in Ready never counts.
 */
export function isLate(createdAt: Timestamp, status: OrderItemStatus, boardClock: number): boolean {
  if (status === 'Ready') return false;
  return (boardClock - new Date(createdAt).getTime()) / 60_000 > LateAfterMinutes;
}
