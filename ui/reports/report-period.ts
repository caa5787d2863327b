// The calendar periods of the reports, in the local clock; weeks begin on Monday.
import { endOfDay, endOfMonth, endOfWeek, startOfDay, startOfMonth, startOfWeek, subDays } from 'date-fns';

export type ReportPeriod = 'today' | 'yesterday' | 'thisWeek' | 'thisMonth' | 'custom';

export const ReportPeriods: readonly { period: ReportPeriod; label: string }[] = [
  { period: 'today', label: 'Bugün' },
  { period: 'yesterday', label: 'Dün' },
  { period: 'thisWeek', label: 'Bu Hafta' },
  { period: 'thisMonth', label: 'Bu Ay' },
  { period: 'custom', label: 'Özel' },
];

export interface PeriodBounds {
  /** ISO-8601 UTC text with milliseconds; both bounds are inclusive. */
  start: string;
  end: string;
}

/** A "yyyy-MM-dd" text as a local calendar day; throws when it names none. */
function calendarDay(text: string): Date {
  const [, year, month, day] = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text)?.map(Number) ?? [];
  const date = new Date(year ?? NaN, (month ?? NaN) - 1, day ?? NaN);
  // A day past the month's end (2026-02-30) rolls over into the next month: refused.
  if (date.getFullYear() !== year || date.getMonth() !== (month ?? 0) - 1 || date.getDate() !== day) {
    throw new Error(`Geçersiz tarih: ${text}`);
  }
  return date;
}

export function periodBounds(period: ReportPeriod, customStart: string, customEnd: string, now: Date): PeriodBounds {
  const range = (from: Date, to: Date) => ({
    start: startOfDay(from).toISOString(),
    end: endOfDay(to).toISOString(),
  });
  switch (period) {
    case 'today':
      return range(now, now);
    case 'yesterday':
      return range(subDays(now, 1), subDays(now, 1));
    case 'thisWeek':
      return range(startOfWeek(now, { weekStartsOn: 1 }), endOfWeek(now, { weekStartsOn: 1 }));
    case 'thisMonth':
      return range(startOfMonth(now), endOfMonth(now));
    case 'custom':
      return range(calendarDay(customStart), calendarDay(customEnd));
  }
}
