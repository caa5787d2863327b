import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import toast from 'react-hot-toast';
import { useNavigate, useParams } from 'react-router';
import { BackendClient } from '../data/backend-client';
import { channelMarks, Channels } from '../data/channels';
import { useChannelMarks } from '../data/realtime';
import type { Id, OrderRecord, ProductRecord } from '../data/records';
import { addToCart, changeCartQuantity, computeTableTotals, type CartLine, type CartResult } from './cart';
import { LoadingLine } from './floor-panels';
import { useInFlight } from '../frame/in-flight';
import { BillHeader, BillLines, BillTotals } from './order-bill';
import { CategoryChips } from './category-chips';
import { ProductGrid } from './order-menu';
import {
  openOrderQuery,
  orderCategoriesQuery,
  orderCustomersQuery,
  orderProductsQuery,
  orderTableQuery,
  sentItemsQuery,
} from './table-order-reads';
import { useRequestBill, useSendOrder } from './table-order-writes';

/** A waiter takes one table's order: the open bill, a cart from the menu, the send and the bill request. */
export function TableOrderPage() {
  const tableId = useParams().tableId ?? '';
  // The cart and the choices belong to one table: another table starts afresh.
  return <TableOrder key={tableId} tableId={tableId} />;
}

function TableOrder({ tableId }: { tableId: Id }) {
  const navigate = useNavigate();
  const queryClient = useQueryClient();

  const table = useQuery(orderTableQuery(tableId));
  const categories = useQuery(orderCategoriesQuery);
  const products = useQuery(orderProductsQuery);
  const customers = useQuery(orderCustomersQuery);
  const openOrder = useQuery(openOrderQuery(tableId));
  const order = openOrder.data ?? null;
  const sentItems = useQuery({ ...sentItemsQuery(order?.id ?? ''), enabled: order !== null });
  const { name, tables } = Channels.tableOrder;
  useChannelMarks(BackendClient, queryClient, name, tables, channelMarks.tableOrder);

  const [chosenCategoryId, setChosenCategoryId] = useState<Id | null>(null);
  const [customerId, setCustomerId] = useState('');
  const [cart, setCart] = useState<CartLine[]>([]);
  const writes = useInFlight();
  const sendOrder = useSendOrder(tableId);
  const requestBill = useRequestBill(tableId);

  // Each read of the open order that names a customer sets the choice to it.
  const [seenOrder, setSeenOrder] = useState<OrderRecord | null | undefined>(undefined);
  if (openOrder.data !== seenOrder) {
    setSeenOrder(openOrder.data);
    if (openOrder.data?.customer_id) setCustomerId(openOrder.data.customer_id);
  }

  if (table.isPending || openOrder.isPending) return <LoadingLine />;
  if (!table.data) return <p className="p-6 font-semibold text-red-500">Masa bulunamadı.</p>;

  const categoryList = categories.data ?? [];
  const shownCategoryId = chosenCategoryId ?? categoryList[0]?.id;
  const menu = (products.data ?? []).filter((p) => p.category_id === shownCategoryId);
  const sent = order ? (sentItems.data ?? []) : [];
  const waitingForBill = table.data.status === 'WaitingForBill';

  function applyCart(result: CartResult<CartLine>) {
    if ('refusal' in result) toast.error(result.refusal);
    else setCart(result.cart);
  }

  async function send() {
    if (cart.length === 0) return;
    // On failure the notice is shown and the cart stays for another try.
    if (await writes.run(() => sendOrder.mutateAsync({ cart, customerId }), 'send')) setCart([]);
  }
  const sending = writes.isRunning('send');
  const requestingBill = writes.isRunning('bill');

  return (
    <section data-screen="table-order" className="flex h-full min-h-0 gap-4 p-4">
      <aside className="glass flex w-1/3 min-w-[350px] flex-col rounded-xl">
        <BillHeader
          table={table.data}
          customers={customers.data ?? []}
          customerId={customerId}
          onCustomer={setCustomerId}
          onBack={() => void navigate('/pos')}
        />
        <BillLines sent={sent} cart={cart} onChange={(id, delta) => applyCart(changeCartQuantity(cart, id, delta))} />
        <BillTotals totals={computeTableTotals(sent, cart)} />
        <div className="space-y-2 p-4 pt-0">
          <button
            type="button"
            disabled={cart.length === 0 || sending}
            onClick={() => void send()}
            className="w-full rounded-lg bg-primary py-3 font-bold text-primary-foreground disabled:opacity-50"
          >
            {sending ? 'Gönderiliyor...' : 'Siparişi Gönder'}
          </button>
          <div className="grid grid-cols-2 gap-2">
            <button type="button" className="rounded-lg bg-secondary py-2.5 font-semibold">
              Masa Taşı
            </button>
            <button
              type="button"
              disabled={!order || waitingForBill || requestingBill}
              onClick={() => void writes.run(() => requestBill.mutateAsync(), 'bill')}
              className="rounded-lg bg-purple-500 py-2.5 font-semibold text-white disabled:opacity-50"
            >
              {waitingForBill ? 'Hesap Bekleniyor' : 'Hesap İste'}
            </button>
          </div>
        </div>
      </aside>
      <div className="flex min-w-0 flex-1 flex-col gap-3">
        <CategoryChips chips={categoryList} chosenId={shownCategoryId} onChoose={setChosenCategoryId} />
        <div className="min-h-0 flex-1 overflow-y-auto pr-1">
          <ProductGrid products={menu} onAdd={(p: ProductRecord) => applyCart(addToCart(cart, p))} />
        </div>
      </div>
    </section>
  );
}
