// The day close: the report row built from the page's snapshot, and the close itself, which the
// service runs as one transaction (the refusals, the two bulk updates and the insert).
import type { QueryClient } from '@tanstack/react-query';
import type { BackendClientType } from '../data/backend-client';
import { callCloseBusinessDay, type DayEndReportRow } from '../data/operations';
import { markStale, writeMarks } from '../data/query-keys';
import type { DashboardMetrics } from './dashboard-metrics';

export const WaitingBillRefusal = 'Hesap bekleyen masalar var. Ödemelerini tamamlayıp adisyonlarını kapatın.';
export const NotLoadedRefusal = 'Veriler henüz yüklenmedi.';
export const ClosedNotice = 'Gün sonu başarıyla kapatıldı! Yeni güne başlanıyor.';

export function dayEndReport(metrics: DashboardMetrics, now: Date): DayEndReportRow {
  return {
    business_day_start: metrics.businessDayStart,
    business_day_end: now.toISOString(),
    total_revenue: metrics.totalRevenue,
    cash_total: metrics.cashTotal,
    card_total: metrics.cardTotal,
    transfer_total: metrics.transferTotal,
    order_count: metrics.orderCount,
    closed_order_count: metrics.closedOrdersCount,
    open_order_count: metrics.openOrdersCount,
    top_products: metrics.topProducts.map(({ name, qty }) => ({ name, qty })),
    staff_performance: metrics.topStaff.map(({ name, count, total }) => ({ name, count, total })),
    payment_breakdown: { cash: metrics.cashTotal, card: metrics.cardTotal, transfer: metrics.transferTotal },
  };
}

export const AlreadyClosedRefusal = 'Gün sonu başka bir cihazda zaten kapatıldı.';

export interface DayCloseNotices {
  success: (text: string) => void;
  /** The message alone, without a prefix. */
  error: (text: string) => void;
}

/**
 * Closes the day on the snapshot the page holds. The figures are marked on success, and when
 * another terminal closed first, so that the page reads the new day.
 */
export async function closeBusinessDay(
  client: BackendClientType,
  queryClient: QueryClient,
  snapshot: DashboardMetrics | undefined,
  notices: DayCloseNotices,
  now: () => Date = () => new Date(),
): Promise<void> {
  if (!snapshot) return notices.error(NotLoadedRefusal);
  if (snapshot.waitingBillCount > 0) return notices.error(WaitingBillRefusal);
  let message: string | null;
  try {
    const answer = await callCloseBusinessDay(client, {
      report: dayEndReport(snapshot, now()),
      openOrderCount: snapshot.openOrdersCount,
      pendingItemCount: snapshot.pendingItemsCount,
    });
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
