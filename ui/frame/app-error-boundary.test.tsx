import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AppErrorBoundary } from './app-error-boundary';

afterEach(cleanup);

function Thrower({ value }: { value: unknown }): never {
  throw value;
}

describe('AppErrorBoundary', () => {
  it.each<[string, unknown, string]>([
    ['an Error', new Error('Çizim hatası'), 'Çizim hatası'],
    ['a plain object with a message', { message: 'JWT expired', code: 'PGRST301' }, 'JWT expired'],
    ['a value without a message', 'just text', ''],
    ['nothing', null, ''],
  ])('shows the message of %s', (_, thrown, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(
      <AppErrorBoundary>
        <Thrower value={thrown} />
      </AppErrorBoundary>,
    );
    expect(screen.getByText('Sistem Hatası')).toBeTruthy();
    expect(screen.getByTestId('error-message').textContent).toBe(message);
  });
});
