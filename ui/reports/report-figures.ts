// The reports page's read and the figures drawn from it.
import type { BackendClientType } from '../data/backend-client';
import { readAllRowsOrNone } from '../data/read-rows';
import type { Id } from '../data/records';
import { addTo, embeddedText } from './embedded-name';
import type { PeriodBounds } from './report-period';

export interface ReportOrderRow {
  total_amount: number | null;
  discount_amount: number | null;
  profiles?: unknown;
}

export interface ReportPaymentRow {
  amount: number | null;
  method: string;
}

export interface ReportItemRow {
  quantity: number;
  total_price: number | null;
  products?: unknown;
}

export interface ReportData {
  orders: ReportOrderRow[];
  payments: ReportPaymentRow[];
  orderItems: ReportItemRow[];
}

export interface PaymentMethodShare {
  name: string;
  value: number;
}

export interface StaffSalesTotal {
  name: string;
  amount: number;
}

export interface ProductSalesTotal {
  name: string;
  quantity: number;
  total: number;
}

export interface ReportFigures {
  revenue: number;
  discount: number;
  shares: PaymentMethodShare[];
  staff: StaffSalesTotal[];
  products: ProductSalesTotal[];
}

export const UnknownName = 'Bilinmiyor';

export function computeReportFigures({ orders, payments, orderItems }: ReportData): ReportFigures {
  let revenue = 0;
  let discount = 0;
  const staff = new Map<string, StaffSalesTotal>();
  for (const order of orders) {
    const total = order.total_amount ?? 0;
    revenue += total;
    discount += order.discount_amount ?? 0;
    const name = embeddedText(order.profiles, 'full_name', UnknownName);
    addTo(staff, name, () => ({ name, amount: 0 }), (entry) => (entry.amount += total));
  }
  const shares = new Map<string, PaymentMethodShare>();
  for (const payment of payments) {
    const name = payment.method;
    addTo(shares, name, () => ({ name, value: 0 }), (entry) => (entry.value += payment.amount ?? 0));
  }
  const products = new Map<string, ProductSalesTotal>();
  for (const item of orderItems) {
    const name = embeddedText(item.products, 'name', UnknownName);
    addTo(products, name, () => ({ name, quantity: 0, total: 0 }), (entry) => {
      entry.quantity += item.quantity;
      entry.total += item.total_price ?? 0;
    });
  }
  return {
    revenue,
    discount,
    shares: [...shares.values()],
    staff: [...staff.values()],
    // Array sort is stable: equal quantities keep their first occurrence.
    products: [...products.values()].sort((a, b) => b.quantity - a.quantity).slice(0, 10),
  };
}

export interface ReportReader {
  bounds: PeriodBounds;
  /** Set for a waiter: only the orders this user served. */
  waiterId: Id | null;
}

/** Three reads, one after the other, each paged through to its last row; a failed one counts as no rows. */
export async function readReportData(client: BackendClientType, { bounds, waiterId }: ReportReader): Promise<ReportData> {
  const orders = await readAllRowsOrNone<ReportOrderRow>(() => {
    const closed = client
      .from('orders')
      .select('*, profiles(full_name)')
      .eq('status', 'Closed')
      .gte('created_at', bounds.start)
      .lte('created_at', bounds.end);
    return (waiterId === null ? closed : closed.eq('waiter_id', waiterId)).order('created_at');
  });
  const payments = await readAllRowsOrNone<ReportPaymentRow>(() =>
    client.from('payments').select('*').gte('created_at', bounds.start).lte('created_at', bounds.end).order('created_at'),
  );
  const orderItems = await readAllRowsOrNone<ReportItemRow>(() =>
    client
      .from('order_items')
      .select('*, products(name, categories(name))')
      .in('status', ['Delivered', 'Ready'])
      .gte('created_at', bounds.start)
      .lte('created_at', bounds.end)
      .order('created_at'),
  );
  return { orders, payments, orderItems };
}
