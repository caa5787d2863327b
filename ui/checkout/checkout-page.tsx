import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import toast from 'react-hot-toast';
import { useParams } from 'react-router';
import { BackendClient } from '../data/backend-client';
import type { PaymentEntry, PaymentMethod } from '../data/records';
import { BillPanel } from './bill-panel';
import { checkoutItemsQuery, checkoutOrderQuery, printSettingsQuery } from './checkout-reads';
import {
  computeCheckoutTotals,
  decidePayment,
  isOverpaid,
  isSettled,
  storedFigures,
  type BillFigures,
} from './checkout-totals';
import { CloseFooter } from './close-footer';
import { PaymentList, PaymentPanel } from './payment-panel';
import { PresetRow } from './preset-row';
import { printReceipt } from './print-receipt';
import './print-rules.css';
import { ReceiptVariants } from './receipt-variants';
import { paperWidth, type ReceiptData } from './receipt-values';
import { useCloseOrder } from './use-close-order';

const discountPresets = [0, 10, 15, 20] as const;
const servicePresets = [0, 10, 15] as const;

export function CheckoutPage() {
  const orderId = useParams().orderId ?? '';
  const orderRead = useQuery(checkoutOrderQuery(BackendClient, orderId));
  const itemsRead = useQuery(checkoutItemsQuery(BackendClient, orderId));
  const settings = useQuery(printSettingsQuery(BackendClient)).data ?? null;

  const [discountPercent, setDiscountPercent] = useState(0);
  const [serviceChargePercent, setServiceChargePercent] = useState(0);
  const [amountText, setAmountText] = useState('');
  const [payments, setPayments] = useState<PaymentEntry[]>([]);
  const { close, closing, closedWith } = useCloseOrder(BackendClient, orderId);

  const items = itemsRead.data ?? [];
  const totals = computeCheckoutTotals(items, discountPercent, serviceChargePercent, payments);

  if (orderRead.isPending) return <div className="p-6 text-primary">Yükleniyor...</div>;
  const order = orderRead.data;
  if (!order) return <div className="p-6 text-red-500">Adisyon bulunamadı.</div>;

  const addPayment = (method: PaymentMethod) => {
    const decision = decidePayment(amountText, method, totals.remaining);
    if ('refusal' in decision) {
      toast.error(decision.refusal);
      return;
    }
    setPayments([...payments, decision.entry]);
    setAmountText('');
  };

  const open: BillFigures = { discountPercent, serviceChargePercent, totals, payments };
  const closeOrder = () =>
    close({
      input: { orderId, discountPercent, serviceChargePercent, payments, itemIds: items.map((item) => item.id) },
      settled: isSettled(totals.remaining),
      figures: open,
    });

  // Closed here, the bill stays as the cashier closed it; opened closed, it is shown as stored.
  const closedRead = order.status === 'Closed';
  const closed = closedWith !== null || closedRead;
  const figures = closedWith ?? (closedRead ? storedFigures(order, items, order.payments) : open);

  // The bill closes only against items read and not being read again.
  const itemsKnown = itemsRead.isSuccess && !itemsRead.isFetching;
  const canClose = itemsKnown && isSettled(totals.remaining) && !isOverpaid(totals.remaining) && !closing;

  const receiptData: ReceiptData = {
    order,
    orderItems: items,
    payments: figures.payments,
    settings,
    discountAmount: figures.totals.discount,
    discountPercent: figures.discountPercent,
    serviceChargeAmount: figures.totals.serviceCharge,
    serviceChargePercent: figures.serviceChargePercent,
    finalTotal: figures.totals.total,
    rawSubtotal: figures.totals.subtotal,
    waiterName: order.waiter?.full_name,
  };

  return (
    <div className="grid gap-6 p-6 md:grid-cols-2" data-screen="checkout">
      <BillPanel
        businessName={settings?.business_name || 'TARVIK DİJİTAL POS'}
        order={order}
        items={items}
        figures={figures}
      />
      <div className="flex flex-col gap-4">
        {closed ? (
          figures.payments.length > 0 ? (
            <section className="glass rounded-xl p-5">
              <h2 className="font-bold">Ödemeler</h2>
              <PaymentList payments={figures.payments} />
            </section>
          ) : null
        ) : (
          <>
            <section className="glass space-y-4 rounded-xl p-5">
              <h2 className="font-bold">Adisyon Düzenlemeleri</h2>
              <PresetRow
                label="İndirim Yüzdesi (%)"
                presets={discountPresets}
                chosen={discountPercent}
                onChoose={setDiscountPercent}
              />
              <PresetRow
                label="Servis Bedeli (%)"
                presets={servicePresets}
                chosen={serviceChargePercent}
                onChoose={setServiceChargePercent}
              />
            </section>
            <PaymentPanel
              remaining={totals.remaining}
              amountText={amountText}
              onAmountText={setAmountText}
              payments={payments}
              onAdd={addPayment}
              onRemove={(position) => setPayments(payments.filter((_, index) => index !== position))}
            />
          </>
        )}
        <CloseFooter
          closed={closed}
          canClose={canClose}
          closing={closing}
          onClose={closeOrder}
          onPrint={(type) => printReceipt(type, paperWidth(settings))}
        />
      </div>
      <ReceiptVariants data={receiptData} />
    </div>
  );
}
