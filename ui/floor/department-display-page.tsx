import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { channelMarks, Channels } from '../data/channels';
import { markStale } from '../data/query-keys';
import { useRealtimeChannel } from '../data/realtime';
import type { Department } from '../data/records';
import { useInFlight } from '../frame/in-flight';
import { BoardColumn, BoardColumns } from './department-board';
import { ticketsQuery, useSetItemStatus } from './department-tickets';
import { CheckIcon } from './floor-icons';
import { DashedPanel, LoadingLine } from './floor-panels';

const BoardTickMs = 60_000;

/** The live board of the kitchen or the bar: open items in three columns by progress. */
export function DepartmentDisplayPage({ departmentName }: { departmentName: Department }) {
  const queryClient = useQueryClient();
  const tickets = useQuery(ticketsQuery(departmentName));
  const setItemStatus = useSetItemStatus(departmentName);
  // One step at a time per card: a double press moves the item once.
  const steps = useInFlight();
  const boardClock = useBoardClock();

  const { name, tables } = Channels.departmentDisplay;
  useRealtimeChannel(BackendClient, name, tables, (change) => {
    if ((change.new as { department?: unknown }).department === departmentName) {
      toast.success(`Yeni bir ${departmentName} siparişi/güncellemesi geldi!`, { icon: '🔔' });
    }
    void markStale(queryClient, channelMarks.departmentDisplay(change, departmentName));
  });

  const isBar = departmentName === 'Bar';
  return (
    <section data-screen={`department-display-${departmentName}`} className="flex h-full min-h-0 flex-col gap-4 p-6">
      <header>
        <h1 className="text-3xl font-bold">{isBar ? 'Bar Ekranı' : 'Mutfak Ekranı'}</h1>
        <p className="text-muted-foreground">Canlı sipariş takibi</p>
      </header>
      {tickets.isPending ? (
        <LoadingLine />
      ) : !tickets.data?.length ? (
        <DashedPanel
          icon={<CheckIcon className="h-12 w-12 text-green-500" />}
          heading={`Aktif ${isBar ? 'bar' : 'mutfak'} siparişi yok`}
          text="Yeni siparişler geldiğinde burada anında görünecektir."
        />
      ) : (
        <div className="grid min-h-0 flex-1 gap-4 md:grid-cols-3">
          {BoardColumns.map((column) => (
            <BoardColumn
              key={column.status}
              column={column}
              tickets={tickets.data.filter((t) => t.status === column.status)}
              boardClock={boardClock}
              isAdvancing={(ticket) => steps.isRunning(ticket.id)}
              onAdvance={(ticket) =>
                void steps.run(() => setItemStatus.mutateAsync({ id: ticket.id, next: column.next }), ticket.id)
              }
            />
          ))}
        </div>
      )}
    </section>
  );
}

/** The board's clock: now, and again every minute, so that the cards age and turn late. */
function useBoardClock(): number {
  const [clock, setClock] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setClock(Date.now()), BoardTickMs);
    return () => clearInterval(timer);
  }, []);
  return clock;
}
