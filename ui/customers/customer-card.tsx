import type { CustomerRecord } from '../data/records';
import { formatAgo } from '../frame/format-ago';
import { formatLira } from '../frame/money';
import { RecordCard } from '../frame/record-card';
import { LetterSign, NoteLine, PhoneSign, SignedLine, StarSign } from './card-lines';
import { tagBadge, tagFrame } from './customer-tags';

interface CustomerCardProps {
  customer: CustomerRecord;
  onEdit: () => void;
  onDelete: () => void;
}

export function CustomerCard({ customer, onEdit, onDelete }: CustomerCardProps) {
  const badge = tagBadge(customer.tag);
  return (
    <RecordCard onEdit={onEdit} onDelete={onDelete} className={`flex flex-col ${tagFrame(customer.tag)}`}>
      <div data-testid="customer-card" className="flex flex-1 flex-col">
        <h3 className="flex items-center gap-2 pr-20 text-lg font-semibold">
          <span className="truncate">{customer.full_name}</span>
          {customer.tag === 'VIP' && <StarSign />}
        </h3>
        {badge && (
          <span className={`mt-1 self-start rounded-full border px-2 py-0.5 text-xs font-semibold ${badge.className}`}>
            {badge.text}
          </span>
        )}
        <div className="mt-3 mb-4 space-y-1.5 text-sm">
          <SignedLine sign={<PhoneSign />} text={customer.phone} />
          <SignedLine sign={<LetterSign />} text={customer.email} className="break-all" />
          <NoteLine notes={customer.notes} className="border-t border-white/10 pt-2" />
        </div>
        <div className="mt-auto flex items-end justify-between gap-3 border-t border-white/10 pt-3">
          <span className="text-xs text-muted-foreground">Kayıt: {formatAgo(customer.created_at)}</span>
          <div className="shrink-0 text-right whitespace-nowrap">
            <div className="text-xs text-muted-foreground">Toplam Harcama</div>
            <div data-testid="customer-total" className="text-lg font-bold text-primary">
              {formatLira(customer.total_spent ?? 0)}
            </div>
          </div>
        </div>
      </div>
    </RecordCard>
  );
}
