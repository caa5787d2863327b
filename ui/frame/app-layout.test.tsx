import { cleanup, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { AppLayout } from './app-layout';
import { renderApp } from './render-app';

afterEach(cleanup);

function activeEntries() {
  return screen.queryAllByRole('link').filter((link) => link.getAttribute('aria-current') === 'page');
}

describe('AppLayout', () => {
  it.each<[string, string, string[]]>([
    ['/dashboard', '/dashboard', ['Dashboard']],
    ['/cashier', '/cashier', ['Kasa (Ödemeler)']],
    ['/dashboard/', '/dashboard', []],
    ['/DASHBOARD', '/dashboard', []],
    ['/pos/12', '/pos/:tableId', []],
    ['/cashier/checkout/7', '/cashier/checkout/:orderId', []],
  ])('on %s marks %j active', (path, route, active) => {
    renderApp(<AppLayout>screen</AppLayout>, { path, route, session: { user: { id: 'u' }, role: 'cashier' } });
    expect(activeEntries().map((link) => link.textContent)).toEqual(active);
  });

  it('shows the role upper-cased with its first letter as the badge', () => {
    renderApp(<AppLayout>screen</AppLayout>, { path: '/dashboard', session: { user: { id: 'u' }, role: 'kitchen' } });
    expect(screen.getByTestId('role-name').textContent).toBe('KITCHEN');
    expect(screen.getByText('K')).toBeTruthy();
    expect(screen.getAllByRole('link').map((link) => link.textContent)).toEqual(['Mutfak']);
  });

  it('offers a session without a role no entries and an empty role line', () => {
    renderApp(<AppLayout>screen</AppLayout>, { path: '/dashboard', session: { user: { id: 'u' }, role: null } });
    expect(screen.queryAllByRole('link')).toEqual([]);
    expect(screen.getByTestId('role-name').textContent).toBe('');
    expect(screen.getByText('Aktif Oturum')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Çıkış Yap' })).toBeTruthy();
  });
});
