import type { TableRecord } from '../data/records';
import { PersonIcon } from './floor-icons';
import { statusLook } from './table-status';

/** One square tile of the tables overview; an Inactive table cannot be opened. */
export function TableTile({ table, onOpen }: { table: TableRecord; onOpen: () => void }) {
  const { style, label } = statusLook(table.status);
  const inactive = table.status === 'Inactive';
  return (
    <button
      type="button"
      disabled={inactive}
      onClick={onOpen}
      data-table={table.name}
      className={`glass flex aspect-square flex-col justify-between rounded-xl p-4 text-left transition ${
        inactive ? 'cursor-not-allowed opacity-40' : 'hover:border-primary/60 hover:bg-card'
      }`}
    >
      <div className="flex items-center justify-between gap-2">
        <span className="truncate text-xs font-semibold tracking-wide text-muted-foreground">
          {table.type?.toUpperCase()}
        </span>
        <span className={`h-3 w-3 shrink-0 rounded-full ${style.split(' ')[0]}`} />
      </div>
      <div className="flex flex-col items-center gap-2 text-center">
        <span className={`leading-tight font-bold break-words ${table.name.length > 10 ? 'text-lg' : 'text-2xl'}`}>
          {table.name}
        </span>
        <span className={`min-h-6 rounded-full border px-3 py-0.5 text-xs font-semibold ${style}`}>{label}</span>
      </div>
      <div className="flex items-center justify-between text-sm text-muted-foreground">
        <span>{table.capacity} Kişi</span>
        {table.status === 'Occupied' && <PersonIcon className="h-5 w-5 text-blue-500" />}
      </div>
    </button>
  );
}
