import { matchRoutes } from 'react-router';
import { describe, expect, it } from 'vitest';
import { buildRoutes } from './route-table';

const routes = buildRoutes();

/** The path pattern of the route a location lands on, or null when none matches. */
function routeOf(pathname: string): string | null {
  const matches = matchRoutes(routes, pathname);
  return matches?.at(-1)?.route.path ?? null;
}

describe('route matching', () => {
  it.each<[string, string | null]>([
    ['/dashboard', '/dashboard'],
    ['/DASHBOARD', '/dashboard'],
    ['/dashboard/', '/dashboard'],
    ['/Admin/Settings', '/admin/settings'],
    ['/login', '/login'],
    ['/', '/'],
    ['/pos', '/pos'],
    ['/pos/', '/pos'],
    ['/pos/42', '/pos/:tableId'],
    ['/POS/42/', '/pos/:tableId'],
    ['/pos/42/items', null],
    ['/cashier/checkout/7', '/cashier/checkout/:orderId'],
    ['/cashier/checkout', null],
    ['/admin', null],
    ['/nowhere', null],
  ])('%s -> %s', (pathname, expected) => {
    expect(routeOf(pathname)).toBe(expected);
  });

  it('hands the segment to the screen as its parameter', () => {
    expect(matchRoutes(routes, '/pos/T-9')?.at(-1)?.params).toEqual({ tableId: 'T-9' });
  });
});
