import { afterEach, describe, expect, it, vi } from 'vitest';
import { writeTextFile } from './fs-plugin-api';

type Global = Record<string, unknown>;

type Call = (command: string, args?: unknown, options?: unknown) => Promise<unknown>;

function installShell(result: Promise<unknown> = Promise.resolve(null)) {
  const call = vi.fn<Call>(() => result);
  (globalThis as Global).ShellInternals = { call, transformCallback: vi.fn(), unregisterCallback: vi.fn() };
  return call;
}

afterEach(() => {
  delete (globalThis as Global).ShellInternals;
});

describe('writeTextFile', () => {
  it.each([
    {
      name: 'plain path',
      path: '/home/kasa/gün sonu.csv' as string | URL,
      options: undefined,
      header: { path: '%2Fhome%2Fkasa%2Fg%C3%BCn%20sonu.csv', options: 'undefined' },
    },
    {
      name: 'file URL',
      path: new URL('file:///home/kasa/g%C3%BCn.csv'),
      options: undefined,
      header: { path: 'file%3A%2F%2F%2Fhome%2Fkasa%2Fg%25C3%25BCn.csv', options: 'undefined' },
    },
    {
      name: 'write options',
      path: '/a.csv',
      options: { append: true },
      header: { path: '%2Fa.csv', options: '{"append":true}' },
    },
  ])('sends the UTF-8 bytes with the path and options headers: $name', async (c) => {
    const call = installShell();
    await expect(writeTextFile(c.path, 'Tarih,Ciro\nş', c.options)).resolves.toBeUndefined();
    expect(call).toHaveBeenCalledTimes(1);
    const [command, payload, options] = call.mock.calls[0] ?? [];
    expect(command).toBe('plugin:fs|write_text_file');
    expect(Array.from(payload as Uint8Array)).toEqual([
      ...Buffer.from('Tarih,Ciro\nş', 'utf8'),
    ]);
    expect(options).toEqual({ headers: c.header });
  });

  it('sends an empty text as no bytes', async () => {
    const call = installShell();
    await writeTextFile('/a.csv', '');
    expect(Array.from(call.mock.calls[0]?.[1] as Uint8Array)).toEqual([]);
  });

  it.each(['https://lunavera.example/a.csv', 'data:text/plain,x', 'lunavera://localhost/a'])(
    'refuses a URL of another scheme: %s',
    async (url) => {
      const call = installShell();
      await expect(writeTextFile(new URL(url), 'x')).rejects.toThrow('Must be a file URL.');
      expect(call).not.toHaveBeenCalled();
    },
  );

  it('passes the shell refusal through as text', async () => {
    installShell(Promise.reject('forbidden path: /etc/passwd'));
    await expect(writeTextFile('/etc/passwd', 'x')).rejects.toBe('forbidden path: /etc/passwd');
  });
});
