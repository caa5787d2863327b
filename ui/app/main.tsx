import { QueryClientProvider } from '@tanstack/react-query';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppQueryClient } from '../frame/app-query-client';
import '../frame/theme.css';
import { AppRoot } from './app-root';

const root = document.getElementById('root');
if (root) {
  // The error screen is the whole report of a drawing error; nothing is logged.
  createRoot(root, { onCaughtError: () => {} }).render(
    <StrictMode>
      <QueryClientProvider client={AppQueryClient}>
        <AppRoot />
      </QueryClientProvider>
    </StrictMode>,
  );
}
