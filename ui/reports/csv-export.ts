// Saving the two CSV files: inside the desktop program through its save picker, elsewhere as a
// browser download.
import toast from 'react-hot-toast';
import { invokeCommand, save } from '../frame/shell-bridge';

const csvFilter = [{ name: 'CSV', extensions: ['csv'] }];

export function downloadText(text: string, fileName: string): void {
  const url = URL.createObjectURL(new Blob([text], { type: 'text/csv;charset=utf-8;' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

/** The error's message, or the error itself when the shell rejected with a bare text. */
function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/** The sales report, through `save_csv`; the only export that reports its outcome. */
export async function exportReportCsv(text: string, fileName: string, inShell: boolean): Promise<void> {
  if (!inShell) return downloadText(text, fileName);
  try {
    const path = await save({ defaultPath: fileName, filters: csvFilter });
    if (path === null) return;
    await invokeCommand('save_csv', { path, content: text });
    toast.success('Rapor başarıyla kaydedildi!');
  } catch (error) {
    toast.error(`Kaydetme başarısız: ${errorText(error)}`);
  }
}

/** The day-end history, through the file-system service's text write; nothing is reported. */
export async function exportEndOfDayCsv(text: string, fileName: string, inShell: boolean): Promise<void> {
  if (!inShell) return downloadText(text, fileName);
  try {
    // Fetched on the first export and kept by the module cache afterwards.
    const { writeTextFile } = await import('../frame/fs-plugin-api');
    const path = await save({ filters: csvFilter, defaultPath: fileName });
    if (path === null) return;
    await writeTextFile(path, text);
  } catch {
    // A refused or failed write leaves no file and raises no notice.
  }
}
