import { formatDistance } from 'date-fns';
import { tr } from 'date-fns/locale/tr';

/** The time since `moment` in Turkish words with " önce" (" sonra" for a moment ahead). */
export function formatAgo(moment: string | number | Date, now: number | Date = Date.now()): string {
  return formatDistance(new Date(moment), now, { addSuffix: true, locale: tr });
}
