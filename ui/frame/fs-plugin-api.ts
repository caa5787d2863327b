// Page-side functions of the shell's file-system service, loaded only when first needed.
import { invokeCommand } from './shell-bridge';

export interface WriteFileOptions {
  append?: boolean;
  create?: boolean;
  createNew?: boolean;
  mode?: number;
  baseDir?: number;
}

export async function writeTextFile(
  path: string | URL,
  data: string,
  options?: WriteFileOptions,
): Promise<void> {
  if (path instanceof URL && path.protocol !== 'file:') {
    throw new TypeError('Must be a file URL.');
  }
  const bytes = new TextEncoder().encode(data);
  const target = path instanceof URL ? path.toString() : path;
  await invokeCommand('plugin:fs|write_text_file', bytes, {
    headers: {
      path: encodeURIComponent(target),
      // Without options this is the text "undefined", which the shell ignores.
      options: String(JSON.stringify(options)),
    },
  });
}
