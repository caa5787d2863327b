// Stored records and the enumerations stored as text, as the service holds them.

export const OrderStatus = { Open: 'Open', Closed: 'Closed' } as const;
export type OrderStatus = (typeof OrderStatus)[keyof typeof OrderStatus];

export const OrderItemStatus = {
  Pending: 'Pending',
  Preparing: 'Preparing',
  Ready: 'Ready',
  Delivered: 'Delivered',
} as const;
export type OrderItemStatus = (typeof OrderItemStatus)[keyof typeof OrderItemStatus];

export const TableStatus = {
  Empty: 'Empty',
  Occupied: 'Occupied',
  Reserved: 'Reserved',
  WaitingForBill: 'WaitingForBill',
  Cleaning: 'Cleaning',
  Inactive: 'Inactive',
} as const;
export type TableStatus = (typeof TableStatus)[keyof typeof TableStatus];

export const TableType = { Table: 'Table', Sunbed: 'Sunbed', VIP: 'VIP', BarStool: 'BarStool' } as const;
export type TableType = (typeof TableType)[keyof typeof TableType];

export const AreaType = {
  Restaurant: 'Restaurant',
  Bar: 'Bar',
  Pier: 'Pier',
  Pool: 'Pool',
  VIP: 'VIP',
  Sunbed: 'Sunbed',
} as const;
export type AreaType = (typeof AreaType)[keyof typeof AreaType];

export const CategoryType = { General: 'General', Bar: 'Bar', Kitchen: 'Kitchen' } as const;
export type CategoryType = (typeof CategoryType)[keyof typeof CategoryType];

export const Department = { Direct: 'Direct', Bar: 'Bar', Kitchen: 'Kitchen' } as const;
export type Department = (typeof Department)[keyof typeof Department];

export const PaymentMethod = {
  Cash: 'Cash',
  CreditCard: 'CreditCard',
  Transfer: 'Transfer',
  Complimentary: 'Complimentary',
} as const;
export type PaymentMethod = (typeof PaymentMethod)[keyof typeof PaymentMethod];

export const ReservationStatus = {
  Pending: 'Pending',
  Confirmed: 'Confirmed',
  Arrived: 'Arrived',
  Cancelled: 'Cancelled',
} as const;
export type ReservationStatus = (typeof ReservationStatus)[keyof typeof ReservationStatus];

export const StockMovementType = { In: 'In', Out: 'Out', Waste: 'Waste', Adjustment: 'Adjustment' } as const;
export type StockMovementType = (typeof StockMovementType)[keyof typeof StockMovementType];

export const CustomerTag = { None: '', VIP: 'VIP', Regular: 'Regular', Blacklist: 'Blacklist' } as const;
export type CustomerTag = (typeof CustomerTag)[keyof typeof CustomerTag];

export const UserRole = {
  admin: 'admin',
  waiter: 'waiter',
  cashier: 'cashier',
  kitchen: 'kitchen',
  bar: 'bar',
} as const;
export type UserRole = (typeof UserRole)[keyof typeof UserRole];

export const Currency = { TRY: 'TRY', USD: 'USD', EUR: 'EUR' } as const;
export type Currency = (typeof Currency)[keyof typeof Currency];

export const Theme = { light: 'light', dark: 'dark' } as const;
export type Theme = (typeof Theme)[keyof typeof Theme];

export const ReceiptWidth = { Width80: '80mm', Width58: '58mm' } as const;
export type ReceiptWidth = (typeof ReceiptWidth)[keyof typeof ReceiptWidth];

export const AuditAction = { OrderClosed: 'Order Closed & Payment Received' } as const;
export type AuditAction = (typeof AuditAction)[keyof typeof AuditAction];

/** Identifiers are text made by the service; the interface only compares them. */
export type Id = string;
/** ISO-8601 text filled by the service. */
export type Timestamp = string;

export interface AreaRecord {
  id: Id;
  name: string;
  type: AreaType;
  sort_order: number;
  is_active: boolean | null;
}

export interface TableRecord {
  id: Id;
  area_id: Id;
  name: string;
  capacity: number;
  type: TableType;
  status: TableStatus | null;
  is_active: boolean | null;
}

export interface CategoryRecord {
  id: Id;
  name: string;
  type: CategoryType;
  sort_order: number;
  is_active: boolean | null;
}

export interface ProductRecord {
  id: Id;
  category_id: Id;
  name: string;
  description: string;
  price: number;
  tax_rate: number;
  department: Department;
  track_stock: boolean;
  current_stock: number | null;
  min_stock: number | null;
  unit: string | null;
  is_active: boolean | null;
}

export interface OrderRecord {
  id: Id;
  table_id: Id;
  waiter_id: Id;
  customer_id: Id | null;
  status: OrderStatus;
  total_amount: number | null;
  discount_amount: number | null;
  service_charge: number | null;
  created_at: Timestamp;
}

export interface OrderItemRecord {
  id: Id;
  order_id: Id;
  product_id: Id;
  quantity: number;
  unit_price: number;
  total_price: number;
  notes: string;
  status: OrderItemStatus;
  department: Department;
  created_by: Id | null;
  created_at: Timestamp;
}

export interface PaymentRecord {
  id: Id;
  order_id: Id;
  amount: number;
  method: PaymentMethod;
  created_at: Timestamp;
}

export interface CustomerRecord {
  id: Id;
  full_name: string;
  phone: string;
  email: string;
  notes: string;
  tag: CustomerTag;
  total_spent: number;
  created_at: Timestamp;
}

export interface ReservationRecord {
  id: Id;
  customer_name: string;
  phone: string;
  /** YYYY-MM-DD */
  date: string;
  /** HH:MM, possibly followed by :SS */
  time: string;
  party_size: number;
  table_id: Id | null;
  notes: string;
  status: ReservationStatus;
}

export interface SettingsRecord {
  id: Id;
  business_name: string | null;
  logo_url: string | null;
  theme: Theme | null;
  currency: Currency | null;
  tax_rate: number | null;
  receipt_printer_width: ReceiptWidth | null;
  business_address: string | null;
  business_phone: string | null;
  business_tax_no: string | null;
}

export interface TopProductEntry {
  name: string;
  qty: number;
}

export interface StaffPerformanceEntry {
  name: string;
  count: number;
  total: number;
}

export interface PaymentBreakdown {
  cash: number;
  card: number;
  transfer: number;
}

export interface PaymentEntry {
  method: PaymentMethod;
  amount: number;
}

export interface OrderClosedChanges {
  total: number;
  payments: PaymentEntry[];
}

export interface EndOfDayReportRecord {
  id: Id;
  report_date: string;
  business_day_start: Timestamp;
  business_day_end: Timestamp;
  total_revenue: number;
  cash_total: number;
  card_total: number;
  transfer_total: number;
  order_count: number;
  closed_order_count: number;
  open_order_count: number;
  top_products: TopProductEntry[];
  staff_performance: StaffPerformanceEntry[];
  payment_breakdown: PaymentBreakdown;
}

export interface StockMovementRecord {
  id: Id;
  product_id: Id;
  quantity: number;
  type: StockMovementType;
  notes: string;
  order_id: Id | null;
  created_at: Timestamp;
}

export interface AuditLogRecord {
  id: Id;
  user_id: Id;
  /** The interface writes only `AuditAction`; the service writes values of its own. */
  action: AuditAction | string;
  table_name: string;
  record_id: Id;
  changes: unknown;
  created_at: Timestamp;
}

export interface ProfileRecord {
  id: Id;
  full_name: string;
  role: string;
}

export interface RoleRecord {
  name: UserRole;
}
