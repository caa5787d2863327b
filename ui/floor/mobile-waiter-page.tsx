import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { channelMarks, Channels } from '../data/channels';
import { useChannelMarks } from '../data/realtime';
import type { ProductRecord, TableRecord } from '../data/records';
import { confirmAction } from '../frame/confirm-action';
import { useInFlight } from '../frame/in-flight';
import { isNativePlatform } from '../frame/platform';
import { SessionStore } from '../frame/session-store';
import { CategoryChips } from './category-chips';
import { addToMobileCart, computeMobileTotals, decreaseMobileCartLine, setMobileCartNote, type MobileCartLine } from './mobile-cart';
import { MobileBillBar, MobileMenuHeader, MobileProductGrid } from './mobile-menu';
import { MobileOrderSheet } from './mobile-order-sheet';
import {
  mobileActiveOrderQuery,
  mobileCategoriesQuery,
  mobileOrderItemsQuery,
  mobileProductsQuery,
  mobileTablesQuery,
} from './mobile-reads';
import { MobileTablePicker } from './mobile-table-picker';
import { useRequestMobileBill, useSendMobileOrder } from './mobile-writes';

const AllCategories = 'all';

/** The waiter's phone: pick a table, fill a cart from the menu with notes, send, ask for the bill. */
export function MobileWaiterPage() {
  const queryClient = useQueryClient();
  const signOut = SessionStore((s) => s.signOut);
  const [tablePickerShown, setTablePickerShown] = useState(true);
  const [selectedTable, setSelectedTable] = useState<TableRecord | null>(null);
  const [categoryFilter, setCategoryFilter] = useState(AllCategories);
  const [cart, setCart] = useState<MobileCartLine[]>([]);
  const [orderSheetOpen, setOrderSheetOpen] = useState(false);
  const writes = useInFlight();

  const tables = useQuery(mobileTablesQuery);
  const categories = useQuery(mobileCategoriesQuery);
  const products = useQuery(mobileProductsQuery);
  const activeOrder = useQuery({ ...mobileActiveOrderQuery(selectedTable?.id ?? ''), enabled: selectedTable !== null });
  const order = selectedTable ? (activeOrder.data ?? null) : null;
  const orderItems = useQuery({ ...mobileOrderItemsQuery(order?.id ?? ''), enabled: order !== null });
  const sent = order ? (orderItems.data ?? []) : [];
  const { name, tables: watched } = Channels.mobileWaiter;
  useChannelMarks(BackendClient, queryClient, name, watched, (change) =>
    channelMarks.mobileWaiter(change, selectedTable?.id ?? null),
  );
  const sendMobileOrder = useSendMobileOrder();
  const requestBill = useRequestMobileBill();

  function addToCart(product: ProductRecord) {
    const result = addToMobileCart(cart, product);
    if ('refusal' in result) {
      toast.error(result.refusal);
      return;
    }
    // One notice per product, replaced by repeated taps instead of stacking.
    toast.success(`${product.name} sepete eklendi`, { id: `add-${product.id}` });
    setCart(result.cart);
  }

  // A tap while a send runs is refused unseen ("İşlem devam ediyor"); on failure the notice is
  // shown and the cart and the sheet stay.
  async function send() {
    if (await writes.run(() => sendMobileOrder.mutateAsync({ table: selectedTable, cart }), 'send')) {
      setCart([]);
      setOrderSheetOpen(false);
    }
  }

  async function askForBill() {
    // A second tap while the request runs neither asks again nor writes again.
    if (writes.isRunning('bill')) return;
    if (!confirmAction('Masa hesap istiyor olarak işaretlenecek. Onaylıyor musunuz?')) return;
    const table = selectedTable;
    if (!table) return;
    if (await writes.run(() => requestBill.mutateAsync(table), 'bill')) {
      setCart([]);
      setSelectedTable(null);
      setTablePickerShown(true);
    }
  }

  const totals = computeMobileTotals(cart, sent);
  const chips = [{ id: AllCategories, name: 'Tümü' }, ...(categories.data ?? [])];
  const menu = (products.data ?? []).filter((p) => categoryFilter === AllCategories || p.category_id === categoryFilter);

  return (
    <section
      data-screen="mobile-waiter"
      className={`flex flex-col bg-background ${isNativePlatform() ? 'h-dvh' : 'h-full min-h-0'}`}
    >
      {tablePickerShown || !selectedTable ? (
        <>
          <header className="flex items-center justify-between bg-primary px-4 py-3 text-primary-foreground">
            <h1 className="text-xl font-black tracking-wide">LUNAVERA</h1>
            <button type="button" onClick={() => void signOut()} className="rounded-md bg-black/20 px-3 py-1.5 text-sm font-semibold">
              Çıkış
            </button>
          </header>
          <MobileTablePicker
            tables={tables.data ?? []}
            onPick={(table) => {
              setSelectedTable(table);
              setTablePickerShown(false);
            }}
          />
        </>
      ) : (
        <>
          <MobileMenuHeader
            table={selectedTable}
            hasOpenOrder={order !== null}
            onBack={() => {
              setTablePickerShown(true);
              setCart([]);
            }}
            requestingBill={writes.isRunning('bill')}
            onRequestBill={() => void askForBill()}
          />
          <div className="px-3 pt-3">
            <CategoryChips chips={chips} chosenId={categoryFilter} onChoose={setCategoryFilter} />
          </div>
          <div className="min-h-0 flex-1 overflow-y-auto px-3 pb-2">
            <MobileProductGrid products={menu} onAdd={addToCart} />
          </div>
          <MobileBillBar
            units={totals.units}
            total={totals.cartTotal + totals.sentTotal}
            onOpen={() => setOrderSheetOpen(true)}
          />
          {orderSheetOpen && (
            <MobileOrderSheet
              table={selectedTable}
              sent={sent}
              cart={cart}
              cartTotal={totals.cartTotal}
              sending={writes.isRunning('send')}
              onClose={() => setOrderSheetOpen(false)}
              onMinus={(line) => setCart((c) => decreaseMobileCartLine(c, line))}
              onPlus={(line) => addToCart(line.product)}
              onNote={(line, notes) => setCart((c) => setMobileCartNote(c, line.product.id, notes))}
              onSend={() => void send()}
            />
          )}
        </>
      )}
    </section>
  );
}
