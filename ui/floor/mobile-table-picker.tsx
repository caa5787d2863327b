import type { TableRecord } from '../data/records';

// Faint fills of the status hue; the text is a light shade of the same hue, readable on the dark
// theme (at least 4.5 : 1). Any other status keeps the panel's own colours.
const TileColours: Record<string, string> = {
  Empty: 'bg-green-500/10 border-green-500/30 text-[#4ade80]',
  Occupied: 'bg-blue-500/10 border-blue-500/30 text-[#60a5fa]',
  WaitingForBill: 'bg-purple-500/10 border-purple-500/30 text-[#c084fc]',
};

export function MobileTablePicker({ tables, onPick }: { tables: TableRecord[]; onPick: (table: TableRecord) => void }) {
  return (
    <div className="min-h-0 flex-1 overflow-y-auto p-4">
      <h2 className="mb-4 text-xl font-bold">Masa Seçin</h2>
      <div className="grid grid-cols-3 gap-3">
        {tables.map((table) => (
          <button
            key={table.id}
            type="button"
            onClick={() => onPick(table)}
            data-table={table.name}
            className={`flex min-h-20 items-center justify-center rounded-xl border p-2 text-center text-base font-bold break-words ${
              TileColours[table.status ?? ''] ?? 'border-border bg-card text-foreground'
            }`}
          >
            {table.name}
          </button>
        ))}
      </div>
    </div>
  );
}
