import { describe, expect, it } from 'vitest';
import type { OrderItemStatus } from '../data/records';
import { isLate } from './lateness';

const clock = new Date('2026-06-15T20:00:00Z').getTime();
const minutesBefore = (minutes: number, seconds = 0) =>
  new Date(clock - minutes * 60_000 - seconds * 1000).toISOString();

describe('isLate', () => {
  it.each<[string, string, OrderItemStatus, boolean]>([
    ['15:00 waiting is not late', minutesBefore(15), 'Pending', false],
    ['15:01 waiting is late', minutesBefore(15, 1), 'Pending', true],
    ['15:01 preparing is late', minutesBefore(15, 1), 'Preparing', true],
    ['40 minutes in Ready is never late', minutesBefore(40), 'Ready', false],
  ])('%s', (_, createdAt, status, late) => {
    expect(isLate(createdAt, status, clock)).toBe(late);
  });
});
