// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ActiveRowFilter, softDelete } from './active-rows';
import type { BackendClientType } from './backend-client';
import { isNoRowError } from './errors';

describe('isNoRowError', () => {
  it.each<[unknown, boolean]>([
    [{ code: 'PGRST116', message: 'Cannot coerce the result to a single JSON object' }, true],
    [{ code: '42501', message: 'denied' }, false],
    [{ message: 'no code' }, false],
    [null, false],
    ['PGRST116', false],
  ])('%j -> %s', (error, expected) => {
    expect(isNoRowError(error)).toBe(expected);
  });
});

describe('catalogue rows', () => {
  it('counts true or empty as active', () => {
    expect(ActiveRowFilter).toBe('is_active.eq.true,is_active.is.null');
  });

  it('soft-deletes by marking the row inactive by its id', () => {
    const steps: unknown[] = [];
    const client = {
      from: (table: string) => (steps.push(['from', table]), client),
      update: (values: unknown) => (steps.push(['update', values]), client),
      eq: (column: string, value: string) => (steps.push(['eq', column, value]), client),
    };
    softDelete(client as unknown as BackendClientType, 'products', 'p-9');
    expect(steps).toEqual([
      ['from', 'products'],
      ['update', { is_active: false }],
      ['eq', 'id', 'p-9'],
    ]);
  });
});
