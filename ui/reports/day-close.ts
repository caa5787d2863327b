// The day close: the page's own refusals on its snapshot, then the one call in which the service
// computes the day's report from its rows, closes open orders and delivers waiting items.
import type { QueryClient } from '@tanstack/react-query';
import type { BackendClientType } from '../data/backend-client';
import { callCloseBusinessDay } from '../data/operations';
import { markStale, writeMarks } from '../data/query-keys';
import type { DashboardMetrics } from './dashboard-metrics';

export const WaitingBillRefusal = 'Hesap bekleyen masalar var. Ödemelerini tamamlayıp adisyonlarını kapatın.';
export const NotLoadedRefusal = 'Veriler henüz yüklenmedi.';
export const ClosedNotice = 'Gün sonu başarıyla kapatıldı! Yeni güne başlanıyor.';

export const AlreadyClosedRefusal = 'Gün sonu başka bir cihazda zaten kapatıldı.';

export interface DayCloseNotices {
  success: (text: string) => void;
  /** The message alone, without a prefix. */
  error: (text: string) => void;
}

/**
 * Closes the business day of the snapshot the page holds. The figures are marked on success, and
 * when another terminal closed first, so that the page reads the new day.
 */
export async function closeBusinessDay(
  client: BackendClientType,
  queryClient: QueryClient,
  snapshot: DashboardMetrics | undefined,
  notices: DayCloseNotices,
): Promise<void> {
  if (!snapshot) return notices.error(NotLoadedRefusal);
  if (snapshot.waitingBillCount > 0) return notices.error(WaitingBillRefusal);
  let message: string | null;
  try {
    const answer = await callCloseBusinessDay(client, snapshot.businessDayStart);
    message = answer.error ? answer.error.message : null;
  } catch (error) {
    message = error instanceof Error ? error.message : String(error);
  }
  if (message === null) notices.success(ClosedNotice);
  else notices.error(message);
  if (message === null || message === AlreadyClosedRefusal) {
    await markStale(queryClient, writeMarks.closeBusinessDay());
  }
}
