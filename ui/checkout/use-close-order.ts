// The bill's close: one call of the service's close operation, which stores the payments,
// closes the order, raises the customer's spend, frees the table and writes the audit row
// together, or refuses and writes nothing.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useRef } from 'react';
import toast from 'react-hot-toast';
import type { BackendClientType } from '../data/backend-client';
import { callCloseOrder, type CloseOrderInput } from '../data/operations';
import { checkoutKeys, markStale, orderKeys, writeMarks } from '../data/query-keys';
import type { Id } from '../data/records';
import { showFailure } from '../frame/show-failure';

class GuardError extends Error {}

export function useCloseOrder(client: BackendClientType, orderId: Id) {
  const queryClient = useQueryClient();
  // A second press before the button has redrawn as disabled must not send a second close.
  const running = useRef(false);
  const mutation = useMutation({
    mutationFn: async ({ input, settled }: { input: CloseOrderInput; settled: boolean }) => {
      if (!settled) throw new GuardError('Ödeme tamamlanmadan adisyon kapatılamaz.');
      const { error } = await callCloseOrder(client, input);
      if (error) throw new Error(error.message);
    },
    onSuccess: async () => {
      await markStale(queryClient, writeMarks.closeOrder(orderId));
      toast.success('Hesap başarıyla kapatıldı!');
    },
    onError: async (error) => {
      showFailure(error);
      // The service refused: the bill may have changed or been closed elsewhere. Show it as stored.
      if (!(error instanceof GuardError)) {
        await Promise.all([
          queryClient.refetchQueries({ queryKey: checkoutKeys.items(orderId) }),
          queryClient.refetchQueries({ queryKey: orderKeys.one(orderId) }),
        ]);
      }
    },
    onSettled: () => {
      running.current = false;
    },
  });
  const close = (input: CloseOrderInput, settled: boolean) => {
    if (running.current) return;
    running.current = true;
    mutation.mutate({ input, settled });
  };
  return { close, closing: mutation.isPending, closedHere: mutation.isSuccess };
}
