// What a receipt derives from its inputs; the receipt computes nothing of the bill itself.
import { format } from 'date-fns';
import type { PaymentEntry, SettingsRecord } from '../data/records';
import { formatAmount } from '../frame/money';
import type { CheckoutItem, CheckoutOrder } from './checkout-reads';

export type ReceiptType = 'cashier' | 'kitchen' | 'bar';

export interface ReceiptData {
  order: CheckoutOrder;
  orderItems: readonly CheckoutItem[];
  payments?: readonly PaymentEntry[];
  settings?: SettingsRecord | null;
  discountAmount?: number;
  discountPercent?: number;
  serviceChargeAmount?: number;
  serviceChargePercent?: number;
  finalTotal?: number;
  rawSubtotal?: number;
  receiptType?: ReceiptType;
  waiterName?: string | null;
}

export const PaymentMethodLabels: Record<string, string> = {
  Cash: 'Nakit',
  CreditCard: 'Kredi Kartı',
  Transfer: 'Havale/EFT',
  Complimentary: 'İkram',
};

const titles: Record<ReceiptType, string> = {
  cashier: 'KASA FİŞİ',
  kitchen: 'MUTFAK FİŞİ',
  bar: 'BAR FİŞİ',
};

const symbols: Record<string, string> = { USD: '$', EUR: '€' };

const stamp = (moment: Date) => format(moment, 'dd.MM.yyyy HH:mm');

/** The paper the settings name: 58 mm, else 80 mm (also without settings). */
export function paperWidth(settings: SettingsRecord | null | undefined): '58mm' | '80mm' {
  return settings?.receipt_printer_width === '58mm' ? '58mm' : '80mm';
}

export function receiptValues(data: ReceiptData, now: Date) {
  const settings = data.settings ?? null;
  const type = data.receiptType ?? 'cashier';
  const currencySymbol = symbols[settings?.currency ?? ''] ?? '₺';
  const taxRate = settings?.tax_rate || 0;
  const id = data.order.id ?? '';
  const printedAt = stamp(now);
  return {
    contentWidth: paperWidth(settings) === '58mm' ? '56mm' : '76mm',
    currencySymbol,
    money: (amount: number) => `${formatAmount(amount)}${currencySymbol}`,
    businessName: settings?.business_name || 'TARVIK DİJİTAL POS',
    taxRate,
    vatAmount: (data.rawSubtotal ?? 0) * (taxRate / 100),
    listedItems:
      type === 'kitchen'
        ? data.orderItems.filter((item) => item.department === 'Kitchen')
        : type === 'bar'
          ? data.orderItems.filter((item) => item.department === 'Bar')
          : data.orderItems,
    isStation: type !== 'cashier',
    title: titles[type],
    billNumber: id === '' ? '--------' : id.slice(-8).toUpperCase(),
    printedAt,
    openedAt: data.order.created_at ? stamp(new Date(data.order.created_at)) : printedAt,
  };
}
