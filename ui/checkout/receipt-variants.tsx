import { Receipt } from './receipt';
import type { ReceiptData, ReceiptType } from './receipt-values';

const variants: readonly ReceiptType[] = ['cashier', 'kitchen', 'bar'];

/** The three receipts of the bill, kept on the page (never shown) for the print buttons. */
export function ReceiptVariants({ data }: { data: ReceiptData }) {
  return (
    <>
      {variants.map((type) => (
        <div key={type} id={`receipt-${type}`} className="receipt-variant">
          <Receipt {...data} receiptType={type} />
        </div>
      ))}
    </>
  );
}
