// Prints one of the checkout's hidden receipts through a frame of its own, whose page is as wide
// as the receipt paper and as tall as the receipt.
import toast from 'react-hot-toast';
import type { ReceiptType } from './receipt-values';

export function printDocument(receiptMarkup: string, pageWidth: string): string {
  return `<!DOCTYPE html>
<html lang="tr">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title>Fiş</title>
<style>
* { margin: 0; padding: 0; box-sizing: border-box; }
html, body { background: #fff !important; color: #000 !important; font-family: 'Courier New', Courier, monospace; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
@media print {
  @page { margin: 0; size: ${pageWidth} auto; }
  html, body { width: ${pageWidth}; margin: 0; padding: 0; }
}
@media screen {
  body { padding: 16px; max-width: ${pageWidth}; margin: 0 auto; }
}
</style>
</head>
<body>${receiptMarkup}</body>
</html>`;
}

/** Wait before printing, so the frame has laid out its document (and loaded the logo). */
const printDelayMs = 500;
/** How long the frame stays after the print call has returned. */
const frameLifeMs = 1000;

export function printReceipt(type: ReceiptType, pageWidth: '58mm' | '80mm'): void {
  const container = document.getElementById(`receipt-${type}`);
  if (!container) return;
  const frame = document.createElement('iframe');
  Object.assign(frame.style, { position: 'fixed', right: '0', bottom: '0', width: '0', height: '0', border: '0' });
  document.body.appendChild(frame);
  const frameDocument = frame.contentWindow?.document;
  if (!frameDocument) {
    frame.remove();
    toast.error('Yazdırma sistemi başlatılamadı.');
    return;
  }
  frameDocument.open();
  frameDocument.write(printDocument(container.innerHTML, pageWidth));
  frameDocument.close();
  window.setTimeout(() => {
    frame.contentWindow?.focus();
    frame.contentWindow?.print();
    window.setTimeout(() => frame.remove(), frameLifeMs);
  }, printDelayMs);
}
