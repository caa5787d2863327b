// The page's entry to the desktop shell. The shell's start-up script puts `ShellInternals` and the
// marker flag on the global object before any script of the page runs; in an ordinary browser
// neither exists and the page falls back to downloads.

export type InvokeArgs = Record<string, unknown> | ArrayBuffer | Uint8Array | number[];

export interface InvokeOptions {
  headers?: Record<string, string> | Headers | [string, string][];
}

export interface ShellInternals {
  call(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  transformCallback(callback: (data: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
}

// The name of the shell's marker flag on the global object.
const shellMarker = '__LUNAVERA_SHELL__';

type ShellGlobal = typeof globalThis & {
  ShellInternals?: ShellInternals;
  [shellMarker]?: unknown;
};

function shellGlobal(): ShellGlobal {
  return globalThis as ShellGlobal;
}

export function isDesktopShell(): boolean {
  return shellGlobal()[shellMarker] === true;
}

export function hasShellInternals(): boolean {
  return shellGlobal().ShellInternals !== undefined;
}

// Resolves with the command's value; rejects with the shell's error value as it came (a text).
export function invokeCommand<T>(
  command: string,
  args: InvokeArgs = {},
  options?: InvokeOptions,
): Promise<T> {
  const internals = shellGlobal().ShellInternals;
  if (!internals) return Promise.reject('the desktop shell is not available');
  return internals.call(command, args, options) as Promise<T>;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  canCreateDirectories?: boolean;
}

// The save picker: the chosen path, or null when the user cancels.
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  Object.freeze(options);
  return invokeCommand<string | null>('plugin:dialog|save', { options });
}
