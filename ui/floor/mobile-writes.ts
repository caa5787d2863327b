// Writes of the mobile waiter screen: the send (one transaction on the service) and the bill request.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { callRequestBill, callSendOrder } from '../data/operations';
import { markStale, writeMarks } from '../data/query-keys';
import type { TableRecord } from '../data/records';
import type { MobileCartLine } from './mobile-cart';
import { sendLinesOf } from './cart';
import { showFailure } from '../frame/show-failure';

export function useSendMobileOrder() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async ({ table, cart }: { table: TableRecord | null; cart: MobileCartLine[] }) => {
      if (!table) throw new Error('Masa seçilmedi');
      if (cart.length === 0) throw new Error('Sepet boş');
      const { error } = await callSendOrder(BackendClient, {
        tableId: table.id,
        source: 'mobile',
        customerId: null,
        items: sendLinesOf(cart),
      });
      if (error) throw error;
    },
    onSuccess: () => {
      toast.success('Sipariş mutfağa/bara iletildi!');
      void markStale(queryClient, writeMarks.sendMobileOrder());
    },
    onError: showFailure,
  });
}

/**
 * A failed request shows nothing: the waiter stays on the menu and may ask again. The service
 * refuses a table without an open order, so a refusal reads the table and its order again.
 */
export function useRequestMobileBill() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async (table: TableRecord) => {
      const { error } = await callRequestBill(BackendClient, table.id);
      if (error) throw error;
    },
    onSuccess: () => {
      toast.success('Hesap isteği kasaya iletildi');
      void markStale(queryClient, writeMarks.requestMobileBill());
    },
    onError: (_, table) => {
      void markStale(queryClient, writeMarks.requestMobileBillRefused(table.id));
    },
  });
}
