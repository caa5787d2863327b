import { BrowserRouter, useRoutes } from 'react-router';
import { BackendClient } from '../data/backend-client';
import { AppErrorBoundary } from '../frame/app-error-boundary';
import { useAuthSubscription } from '../frame/auth-subscription';
import { NetworkBanner } from '../frame/network-banner';
import { NoticeHost } from '../frame/notice-host';
import { SessionStore } from '../frame/session-store';
import { buildRoutes } from './route-table';

const routes = buildRoutes();

function RoutedScreen() {
  return useRoutes(routes);
}

export function AppRoot() {
  useAuthSubscription(BackendClient, SessionStore.getState().checkSession);
  return (
    <AppErrorBoundary>
      <NoticeHost />
      <NetworkBanner />
      <BrowserRouter>
        <RoutedScreen />
      </BrowserRouter>
    </AppErrorBoundary>
  );
}
