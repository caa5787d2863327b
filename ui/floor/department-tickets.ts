// The display's tickets and its one write: moving an item one step on.
import { queryOptions, useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { departmentOrderKeys, markStale, writeMarks } from '../data/query-keys';
import type { Department, Id, OrderItemRecord, OrderItemStatus } from '../data/records';
import { readRows } from '../data/read-rows';
import { showFailure } from '../frame/show-failure';

export type Ticket = OrderItemRecord & {
  products: { name: string } | null;
  orders: { tables: { name: string } | null; waiter: { full_name: string } | null } | null;
};

/** Items not yet delivered, oldest first, whatever became of their order. */
export function ticketsQuery(departmentName: Department) {
  return queryOptions({
    queryKey: departmentOrderKeys.of(departmentName),
    queryFn: () =>
      readRows<Ticket[]>(
        BackendClient.from('order_items')
          .select('*, products(name), orders(tables(name), waiter:profiles(full_name))')
          .eq('department', departmentName)
          .in('status', ['Pending', 'Preparing', 'Ready'])
          .order('created_at', { ascending: true }),
      ),
  });
}

/** Sets the next status whatever the stored one is now; the later of two presses decides. */
export function useSetItemStatus(departmentName: Department) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async ({ id, next }: { id: Id; next: OrderItemStatus }) => {
      const { error } = await BackendClient.from('order_items').update({ status: next }).eq('id', id);
      if (error) throw error;
    },
    onSuccess: (_, { next }) => {
      void markStale(queryClient, writeMarks.setItemStatus(departmentName));
      toast.success(`Durum güncellendi: ${next}`);
    },
    onError: showFailure,
  });
}
