// The table page's own colours of a table's status: a badge and the stripe along the card's edge.
const styles = {
  Empty: { badge: 'bg-green-500/10 text-green-500 border-green-500/20', stripe: 'bg-green-500' },
  Occupied: { badge: 'bg-blue-500/10 text-blue-500 border-blue-500/20', stripe: 'bg-blue-500' },
  Reserved: { badge: 'bg-orange-500/10 text-orange-500 border-orange-500/20', stripe: 'bg-orange-500' },
  WaitingForBill: { badge: 'bg-purple-500/10 text-purple-500 border-purple-500/20', stripe: 'bg-purple-500' },
  Cleaning: { badge: 'bg-yellow-500/10 text-yellow-500 border-yellow-500/20', stripe: 'bg-yellow-500' },
  Inactive: { badge: 'bg-red-500/10 text-red-500 border-red-500/20', stripe: 'bg-red-500' },
} as const;

/** A status outside the six, or none, is drawn as `Empty`. */
export function adminTableStatusStyle(status: string | null) {
  return Object.hasOwn(styles, status ?? '') ? styles[status as keyof typeof styles] : styles.Empty;
}
