import type { UserRole } from '../data/records';

export interface NavigationEntry {
  label: string;
  path: string;
  roles: readonly UserRole[];
}

export const NavigationTable: readonly NavigationEntry[] = [
  { label: 'Dashboard', path: '/dashboard', roles: ['admin', 'waiter', 'cashier'] },
  { label: 'POS (Adisyon)', path: '/pos', roles: ['admin', 'waiter', 'cashier'] },
  { label: 'Rezervasyonlar', path: '/reservations', roles: ['admin', 'waiter', 'cashier'] },
  { label: 'Kasa (Ödemeler)', path: '/cashier', roles: ['admin', 'cashier'] },
  { label: 'Gün Sonu Geçmişi', path: '/history', roles: ['admin', 'cashier'] },
  { label: 'Müşteriler (CRM)', path: '/customers', roles: ['admin', 'cashier'] },
  { label: 'Mutfak', path: '/kitchen', roles: ['admin', 'kitchen'] },
  { label: 'Bar', path: '/bar', roles: ['admin', 'bar'] },
  { label: 'Raporlar', path: '/reports', roles: ['admin', 'cashier', 'waiter'] },
  { label: 'Alan Yönetimi', path: '/admin/areas', roles: ['admin'] },
  { label: 'Masa Yönetimi', path: '/admin/tables', roles: ['admin'] },
  { label: 'Kategori Yönetimi', path: '/admin/categories', roles: ['admin'] },
  { label: 'Ürün Yönetimi', path: '/admin/products', roles: ['admin'] },
  { label: 'Stok Hareketleri', path: '/admin/stock', roles: ['admin'] },
  { label: 'Sistem Ayarları', path: '/admin/settings', roles: ['admin'] },
  { label: 'Denetim Günlüğü', path: '/admin/logs', roles: ['admin'] },
];

/** The entries a role sees, in table order; names compare exactly and a null role sees none. */
export function navigationEntriesFor(role: string | null): NavigationEntry[] {
  if (role === null) return [];
  return NavigationTable.filter((entry) => (entry.roles as readonly string[]).includes(role));
}
