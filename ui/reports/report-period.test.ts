// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { periodBounds, type ReportPeriod } from './report-period';

// Three hours ahead of UTC, all year: a local day starts at 21:00 UTC of the day before.
const zoneBefore = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'Europe/Istanbul';
});
afterAll(() => {
  process.env.TZ = zoneBefore;
});

describe('period bounds', () => {
  it.each<[string, ReportPeriod, Date, string, string]>([
    ['today', 'today', new Date('2026-12-14T10:00:00Z'), '2026-12-13T21:00:00.000Z', '2026-12-14T20:59:59.999Z'],
    ['today just after local midnight', 'today', new Date('2026-12-13T21:30:00Z'), '2026-12-13T21:00:00.000Z', '2026-12-14T20:59:59.999Z'],
    ['yesterday', 'yesterday', new Date('2026-12-14T10:00:00Z'), '2026-12-12T21:00:00.000Z', '2026-12-13T20:59:59.999Z'],
    ['a Sunday: the week from the Monday six days before', 'thisWeek', new Date('2026-12-13T12:00:00Z'), '2026-12-06T21:00:00.000Z', '2026-12-13T20:59:59.999Z'],
    ['a Monday: the week from that day', 'thisWeek', new Date('2026-12-14T12:00:00Z'), '2026-12-13T21:00:00.000Z', '2026-12-20T20:59:59.999Z'],
    ['this month', 'thisMonth', new Date('2026-02-10T12:00:00Z'), '2026-01-31T21:00:00.000Z', '2026-02-28T20:59:59.999Z'],
  ])('%s', (_, period, now, start, end) => {
    expect(periodBounds(period, '2000-01-01', '2000-01-01', now)).toEqual({ start, end });
  });

  it('takes the custom dates as local calendar days, whatever the clock', () => {
    expect(periodBounds('custom', '2026-12-01', '2026-12-03', new Date('2030-01-01T00:00:00Z'))).toEqual({
      start: '2026-11-30T21:00:00.000Z',
      end: '2026-12-03T20:59:59.999Z',
    });
  });

  it.each(['', '2026-02-30', '14.12.2026'])('refuses the custom date %j', (text) => {
    expect(() => periodBounds('custom', text, '2026-12-03', new Date())).toThrow();
  });
});
