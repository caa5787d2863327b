// Writes of the table order screen: the send (one transaction on the service) and the bill request.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { callRequestBill, callSendOrder } from '../data/operations';
import { markStale, writeMarks } from '../data/query-keys';
import type { Id } from '../data/records';
import { sendLinesOf, type CartLine } from './cart';
import { showFailure } from '../frame/show-failure';

export interface SendOrderRequest {
  cart: CartLine[];
  /** The customer choice; empty for none, which never clears the order's customer. */
  customerId: string;
}

/**
 * The service adds the lines to the table's open order as it stands at that moment (opening one
 * when there is none), so a bill closed elsewhere meanwhile is never added to.
 */
export function useSendOrder(tableId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async ({ cart, customerId }: SendOrderRequest) => {
      const { error } = await callSendOrder(BackendClient, {
        tableId,
        source: 'desktop',
        customerId: customerId === '' ? null : customerId,
        items: sendLinesOf(cart),
      });
      if (error) throw error;
    },
    onSuccess: () => {
      toast.success('Siparişler ilgili departmanlara gönderildi!');
      void markStale(queryClient, writeMarks.sendOrder(tableId));
    },
    onError: showFailure,
  });
}

/**
 * The service refuses a table without an open order: the bill this screen holds may have been
 * closed meanwhile, so a refusal reads the table and its order again.
 */
export function useRequestBill(tableId: Id) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async () => {
      const { error } = await callRequestBill(BackendClient, tableId);
      if (error) throw error;
    },
    onSuccess: () => {
      toast.success('Hesap istendi!');
      void markStale(queryClient, writeMarks.requestBill(tableId));
    },
    onError: (error) => {
      showFailure(error);
      void markStale(queryClient, writeMarks.requestBillRefused(tableId));
    },
  });
}
