import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { markStale, writeMarks } from '../data/query-keys';
import type { Id, ReservationStatus } from '../data/records';
import { SaveFailedPrefix } from '../frame/record-writes';
import { setReservationStatus } from './reservation-data';

interface StatusChange {
  id: Id;
  status: ReservationStatus;
  tableId: Id | null;
}

/** The cards' status buttons; they stay usable while a change runs. */
export function useReservationStatus() {
  const queryClient = useQueryClient();
  const change = useMutation({
    mutationFn: async ({ id, status, tableId }: StatusChange) => {
      const { error } = await setReservationStatus(BackendClient, id, status, tableId);
      if (error) throw new Error(error.message);
    },
    onSuccess: () => {
      void markStale(queryClient, writeMarks.setReservationStatus());
      toast.success('Rezervasyon durumu güncellendi');
    },
    onError: (error) => toast.error(SaveFailedPrefix + error.message),
  });
  return change.mutate;
}
