// The bill's close: one call of the service's close operation, which stores the payments,
// closes the order, raises the customer's spend, frees the table and writes the audit row
// together, or refuses and writes nothing.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import type { BackendClientType } from '../data/backend-client';
import { callCloseOrder, type CloseOrderInput } from '../data/operations';
import { checkoutKeys, markStale, orderKeys, writeMarks } from '../data/query-keys';
import type { Id } from '../data/records';
import { useInFlight } from '../frame/in-flight';
import { showFailure } from '../frame/show-failure';
import type { BillFigures } from './checkout-totals';

class GuardError extends Error {}

export interface CloseRequest {
  input: CloseOrderInput;
  settled: boolean;
  /** The bill as the cashier closed it: what the closed state shows and prints. */
  figures: BillFigures;
}

export function useCloseOrder(client: BackendClientType, orderId: Id) {
  const queryClient = useQueryClient();
  const writes = useInFlight();
  const [closedWith, setClosedWith] = useState<BillFigures | null>(null);
  const mutation = useMutation({
    mutationFn: async ({ input, settled }: CloseRequest) => {
      if (!settled) throw new GuardError('Ödeme tamamlanmadan adisyon kapatılamaz.');
      const { error } = await callCloseOrder(client, input);
      if (error) throw new Error(error.message);
    },
    onSuccess: () => {
      toast.success('Hesap başarıyla kapatıldı!');
    },
    onError: (error) => {
      showFailure(error);
      // The service refused: the bill may have changed or been closed elsewhere. Show it as stored.
      if (!(error instanceof GuardError)) {
        void queryClient.refetchQueries({ queryKey: checkoutKeys.items(orderId) });
        void queryClient.refetchQueries({ queryKey: orderKeys.one(orderId) });
      }
    },
  });
  // The closed state stands on the close's answer. The order is read again once that state is
  // drawn; a read that fails or is slow changes nothing on the screen.
  const closed = closedWith !== null;
  useEffect(() => {
    if (closed) void markStale(queryClient, writeMarks.closeOrder(orderId));
  }, [closed, queryClient, orderId]);
  // A second press before the button has redrawn as disabled must not send a second close.
  const close = async (request: CloseRequest) => {
    if (await writes.run(() => mutation.mutateAsync(request))) setClosedWith(request.figures);
  };
  return { close: (request: CloseRequest) => void close(request), closing: writes.isRunning(), closedWith };
}
