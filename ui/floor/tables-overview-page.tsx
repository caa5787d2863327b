import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useNavigate } from 'react-router';
import { BackendClient } from '../data/backend-client';
import { channelMarks, Channels } from '../data/channels';
import { useChannelMarks } from '../data/realtime';
import type { Id } from '../data/records';
import { AreaTabs } from './area-tabs';
import { DashedPanel, LoadingLine } from './floor-panels';
import { TableTile } from './table-tile';
import { overviewAreasQuery, overviewTablesQuery } from './tables-overview-reads';

/** The floor plan: a tab per area and a tile per table of the shown area. */
export function TablesOverviewPage() {
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const [chosenAreaId, setChosenAreaId] = useState<Id | null>(null);
  const areas = useQuery(overviewAreasQuery);
  const tables = useQuery(overviewTablesQuery);
  const { name, tables: watched } = Channels.tablesOverview;
  useChannelMarks(BackendClient, queryClient, name, watched, channelMarks.tablesOverview);

  if (areas.isPending || tables.isPending) return <LoadingLine />;

  const areaList = areas.data ?? [];
  const shownArea = areaList.find((a) => a.id === chosenAreaId) ?? areaList[0];
  if (!shownArea) {
    return (
      <section data-screen="tables-overview" className="p-6">
        <DashedPanel
          heading="Öncelikle Alan Ekleyin"
          text="POS ekranının çalışabilmesi için yönetici panelinden alan (Restaurant, Bar vb.) eklenmesi gerekmektedir."
        />
      </section>
    );
  }

  const shownTables = (tables.data ?? []).filter((t) => t.area_id === shownArea.id);
  return (
    <section data-screen="tables-overview" className="flex flex-col gap-6 p-6">
      <AreaTabs areas={areaList} shownId={shownArea.id} onChoose={setChosenAreaId} />
      {shownTables.length === 0 ? (
        <p className="text-muted-foreground">Bu alana ait masa veya şezlong bulunmuyor.</p>
      ) : (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(9.5rem,1fr))] gap-4">
          {shownTables.map((table) => (
            <TableTile key={table.id} table={table} onOpen={() => void navigate(`/pos/${table.id}`)} />
          ))}
        </div>
      )}
    </section>
  );
}
