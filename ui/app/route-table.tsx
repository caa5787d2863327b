import type { ReactNode } from 'react';
import { Navigate, type RouteObject } from 'react-router';
import { AreaAdminPage } from '../admin/area-admin-page';
import { AuditLogPage } from '../admin/audit-log-page';
import { CategoryAdminPage } from '../admin/category-admin-page';
import { ProductAdminPage } from '../admin/product-admin-page';
import { SettingsPage } from '../admin/settings-page';
import { StockMovementsPage } from '../admin/stock-movements-page';
import { TableAdminPage } from '../admin/table-admin-page';
import { CheckoutPage } from '../checkout/checkout-page';
import { OpenOrdersPage } from '../checkout/open-orders-page';
import { CustomersPage } from '../customers/customers-page';
import { ReservationsPage } from '../customers/reservations-page';
import type { UserRole } from '../data/records';
import { DepartmentDisplayPage } from '../floor/department-display-page';
import { MobileWaiterPage } from '../floor/mobile-waiter-page';
import { TableOrderPage } from '../floor/table-order-page';
import { TablesOverviewPage } from '../floor/tables-overview-page';
import { LoginPage } from '../frame/login-page';
import { isNativePlatform } from '../frame/platform';
import { RoleGuard } from '../frame/role-guard';
import { SessionGuard } from '../frame/session-guard';
import { DashboardPage } from '../reports/dashboard-page';
import { EndOfDayHistoryPage } from '../reports/end-of-day-history-page';
import { ReportsPage } from '../reports/reports-page';

export interface RouteEntry {
  path: string;
  element: ReactNode;
  /** The roles of the route's `RoleGuard`; none when only `SessionGuard` stands before it. */
  roles?: readonly UserRole[];
}

const signedInRoles: readonly UserRole[] = ['admin', 'waiter', 'cashier', 'kitchen', 'bar'];
const floorStaff: readonly UserRole[] = ['admin', 'waiter', 'cashier'];
const cashDesk: readonly UserRole[] = ['admin', 'cashier'];
const administration: readonly UserRole[] = ['admin'];

function StartRoute() {
  return <Navigate to={isNativePlatform() ? '/mobile-pos' : '/dashboard'} replace />;
}

/** Every route behind the sign-in; there is no catch-all, so an unknown path draws nothing. */
export const RouteTable: readonly RouteEntry[] = [
  { path: '/', element: <StartRoute /> },
  { path: '/mobile-pos', element: <MobileWaiterPage /> },
  { path: '/dashboard', element: <DashboardPage /> },
  { path: '/pos', element: <TablesOverviewPage /> },
  { path: '/pos/:tableId', element: <TableOrderPage /> },
  { path: '/kitchen', element: <DepartmentDisplayPage departmentName="Kitchen" /> },
  { path: '/bar', element: <DepartmentDisplayPage departmentName="Bar" /> },
  { path: '/reservations', element: <ReservationsPage />, roles: floorStaff },
  { path: '/reports', element: <ReportsPage />, roles: floorStaff },
  { path: '/cashier', element: <OpenOrdersPage />, roles: cashDesk },
  { path: '/cashier/checkout/:orderId', element: <CheckoutPage />, roles: cashDesk },
  { path: '/customers', element: <CustomersPage />, roles: cashDesk },
  { path: '/history', element: <EndOfDayHistoryPage />, roles: cashDesk },
  { path: '/admin/areas', element: <AreaAdminPage />, roles: administration },
  { path: '/admin/tables', element: <TableAdminPage />, roles: administration },
  { path: '/admin/categories', element: <CategoryAdminPage />, roles: administration },
  { path: '/admin/products', element: <ProductAdminPage />, roles: administration },
  { path: '/admin/stock', element: <StockMovementsPage />, roles: administration },
  { path: '/admin/settings', element: <SettingsPage />, roles: administration },
  { path: '/admin/logs', element: <AuditLogPage />, roles: administration },
];

/** The router's routes: paths match ignoring letter case and a trailing slash. */
export function buildRoutes(): RouteObject[] {
  return [
    { path: '/login', element: <LoginPage /> },
    {
      element: <SessionGuard allowedRoles={signedInRoles} />,
      children: RouteTable.map(({ path, element, roles }) =>
        roles
          ? { element: <RoleGuard allowedRoles={roles} />, children: [{ path, element }] }
          : { path, element },
      ),
    },
  ];
}
