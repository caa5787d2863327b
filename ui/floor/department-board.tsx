// The three columns of a department display and their cards.
import type { OrderItemStatus } from '../data/records';
import { formatAgo } from '../frame/format-ago';
import type { Ticket } from './department-tickets';
import { isLate } from './lateness';

interface Column {
  status: OrderItemStatus;
  title: string;
  frame: string;
  header: string;
  action: string;
  button: string;
  next: OrderItemStatus;
}

export const BoardColumns: readonly Column[] = [
  {
    status: 'Pending',
    title: 'Bekliyor',
    frame: 'border-orange-500/50',
    header: 'bg-orange-500/10 text-orange-500',
    action: 'Hazırlanıyor Yap',
    button: 'bg-blue-500 text-white',
    next: 'Preparing',
  },
  {
    status: 'Preparing',
    title: 'Hazırlanıyor',
    frame: 'border-blue-500/50',
    header: 'bg-blue-500/10 text-blue-500',
    action: 'Hazır Yap',
    button: 'bg-green-500 text-white',
    next: 'Ready',
  },
  {
    status: 'Ready',
    title: 'Hazır',
    frame: 'border-green-500/50',
    header: 'bg-green-500/10 text-green-500',
    action: 'Teslim Edildi İşaretle',
    button: 'bg-primary text-primary-foreground',
    next: 'Delivered',
  },
];

function TicketCard({
  ticket,
  column,
  boardClock,
  advancing,
  onAdvance,
}: {
  ticket: Ticket;
  column: Column;
  boardClock: number;
  advancing: boolean;
  onAdvance: () => void;
}) {
  const late = isLate(ticket.created_at, ticket.status, boardClock);
  return (
    <article
      data-ticket={ticket.id}
      data-late={late || undefined}
      className={`rounded-lg border bg-card p-3 ${late ? 'border-red-500 shadow-[0_0_15px_rgba(239,68,68,0.2)]' : 'border-border'}`}
    >
      <div className="flex items-start justify-between gap-2 text-xs text-muted-foreground">
        <div className="min-w-0">
          <div>
            Masa: <b className="text-foreground">{ticket.orders?.tables?.name}</b>
          </div>
          <div>Garson: {ticket.orders?.waiter?.full_name ?? 'Bilinmiyor'}</div>
        </div>
        <span
          className={`shrink-0 rounded-full px-2 py-0.5 whitespace-nowrap ${
            late ? 'bg-red-500/20 text-red-500' : 'bg-secondary text-muted-foreground'
          }`}
        >
          {formatAgo(ticket.created_at)}
        </span>
      </div>
      <div className="mt-2 text-lg leading-snug font-bold break-words">
        {ticket.quantity}x {ticket.products?.name}
      </div>
      {ticket.notes && (
        <p className="mt-2 rounded-md border border-yellow-500/30 bg-yellow-500/10 p-2 text-sm text-yellow-500">
          Not: {ticket.notes}
        </p>
      )}
      <button
        type="button"
        disabled={advancing}
        onClick={onAdvance}
        className={`mt-3 w-full rounded-md py-2 text-sm font-semibold disabled:opacity-50 ${column.button}`}
      >
        {column.action}
      </button>
    </article>
  );
}

export function BoardColumn({
  column,
  tickets,
  boardClock,
  isAdvancing,
  onAdvance,
}: {
  column: Column;
  tickets: Ticket[];
  boardClock: number;
  isAdvancing: (ticket: Ticket) => boolean;
  onAdvance: (ticket: Ticket) => void;
}) {
  return (
    <div data-column={column.status} className={`flex min-h-0 flex-col rounded-xl border ${column.frame}`}>
      <h2 className={`flex items-center justify-between rounded-t-xl px-4 py-3 font-bold ${column.header}`}>
        {column.title}
        <span className="rounded-full bg-background/40 px-2 text-sm">{tickets.length}</span>
      </h2>
      <div className="flex-1 space-y-3 overflow-y-auto p-3">
        {tickets.map((ticket) => (
          <TicketCard
            key={ticket.id}
            ticket={ticket}
            column={column}
            boardClock={boardClock}
            advancing={isAdvancing(ticket)}
            onAdvance={() => onAdvance(ticket)}
          />
        ))}
      </div>
    </div>
  );
}
