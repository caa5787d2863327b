import type { CustomerTag } from '../data/records';

/** The tag select's choices, in the order the form offers them. */
export const CustomerTagChoices: readonly { value: CustomerTag; label: string }[] = [
  { value: '', label: 'Seçiniz' },
  { value: 'VIP', label: 'VIP' },
  { value: 'Regular', label: 'Sürekli Müşteri' },
  { value: 'Blacklist', label: 'Kara Liste' },
];

const badgeClasses: Record<string, string> = {
  VIP: 'bg-orange-500/20 text-orange-500 border-orange-500/30',
  Blacklist: 'bg-red-500/20 text-red-500 border-red-500/30',
};
const primaryBadge = 'bg-primary/20 text-primary border-primary/30';

// Marked important: the card's glass panel sets a border of its own.
const frameClasses: Record<string, string> = {
  VIP: 'border-orange-500/50! hover:border-orange-500!',
  Blacklist: 'border-red-500/50! hover:border-red-500!',
};
const plainFrame = 'hover:border-primary';

export interface TagBadge {
  text: string;
  className: string;
}

/** The badge under a customer's name: the stored tag in capitals, none for an empty tag. */
export function tagBadge(tag: string | null): TagBadge | null {
  if (!tag) return null;
  return { text: tag.toUpperCase(), className: badgeClasses[tag] ?? primaryBadge };
}

/** The card's border by tag; an unknown or empty tag keeps the plain frame. */
export function tagFrame(tag: string | null): string {
  return frameClasses[tag ?? ''] ?? plainFrame;
}
