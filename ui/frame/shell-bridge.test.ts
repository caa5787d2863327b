import { afterEach, describe, expect, it, vi } from 'vitest';
import { hasShellInternals, invokeCommand, isDesktopShell, save, type ShellInternals } from './shell-bridge';

type Global = Record<string, unknown>;

// Puts a fake shell on the global object; `answer` decides how each call settles.
function installShell(answer: (command: string, args: unknown) => Promise<unknown>, marker = true) {
  const call = vi.fn((command: string, args?: unknown) => answer(command, args));
  const internals: ShellInternals = {
    call,
    transformCallback: vi.fn(() => 1),
    unregisterCallback: vi.fn(),
  };
  (globalThis as Global).ShellInternals = internals;
  (globalThis as Global).__LUNAVERA_SHELL__ = marker;
  return call;
}

afterEach(() => {
  delete (globalThis as Global).ShellInternals;
  delete (globalThis as Global).__LUNAVERA_SHELL__;
});

describe('shell detection', () => {
  it.each([
    { name: 'ordinary browser', internals: false, marker: undefined, desktop: false },
    { name: 'shell', internals: true, marker: true, desktop: true },
    { name: 'marker not true', internals: true, marker: 'true', desktop: false },
    { name: 'internals without marker', internals: true, marker: undefined, desktop: false },
  ])('$name', ({ internals, marker, desktop }) => {
    if (internals) installShell(() => Promise.resolve(null));
    if (marker === undefined) delete (globalThis as Global).__LUNAVERA_SHELL__;
    else (globalThis as Global).__LUNAVERA_SHELL__ = marker;
    expect(isDesktopShell()).toBe(desktop);
    expect(hasShellInternals()).toBe(internals);
  });
});

describe('invokeCommand', () => {
  it('passes name, arguments and headers to the shell and yields the value', async () => {
    const call = installShell(() => Promise.resolve('Hello, Ece! …'));
    await expect(invokeCommand('greet', { name: 'Ece' })).resolves.toBe('Hello, Ece! …');
    expect(call).toHaveBeenCalledWith('greet', { name: 'Ece' }, undefined);

    const bytes = new Uint8Array([1, 2]);
    await invokeCommand('plugin:fs|write_text_file', bytes, { headers: { path: 'a' } });
    expect(call).toHaveBeenLastCalledWith('plugin:fs|write_text_file', bytes, {
      headers: { path: 'a' },
    });
  });

  it('sends an empty object when no arguments are given', async () => {
    const call = installShell(() => Promise.resolve(null));
    await invokeCommand('greet');
    expect(call).toHaveBeenCalledWith('greet', {}, undefined);
  });

  it('rejects with the error text itself', async () => {
    installShell(() => Promise.reject('No such file or directory (os error 2)'));
    await expect(invokeCommand('save_csv', { path: '/yok/a.csv', content: '' })).rejects.toBe(
      'No such file or directory (os error 2)',
    );
  });

  it('rejects without a shell', async () => {
    await expect(invokeCommand('greet', { name: 'x' })).rejects.toBe(
      'the desktop shell is not available',
    );
  });
});

describe('save', () => {
  it('asks the picker with frozen options and yields the path or null', async () => {
    const answers = ['/home/kasa/rapor.csv', null];
    const call = installShell(() => Promise.resolve(answers.shift()));
    const options = { defaultPath: 'rapor.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] };
    await expect(save(options)).resolves.toBe('/home/kasa/rapor.csv');
    expect(Object.isFrozen(options)).toBe(true);
    expect(call).toHaveBeenCalledWith('plugin:dialog|save', { options }, undefined);
    await expect(save()).resolves.toBeNull();
    expect(call).toHaveBeenLastCalledWith('plugin:dialog|save', { options: {} }, undefined);
  });
});
