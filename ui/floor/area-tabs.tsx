import type { Id } from '../data/records';
import type { AreaTab } from './tables-overview-reads';

/** One tab per area in list order; the shown area's tab is highlighted. */
export function AreaTabs({ areas, shownId, onChoose }: { areas: AreaTab[]; shownId: Id; onChoose: (id: Id) => void }) {
  return (
    <div role="tablist" className="flex gap-2 overflow-x-auto pb-2">
      {areas.map((area) => {
        const shown = area.id === shownId;
        return (
          <button
            key={area.id}
            type="button"
            role="tab"
            aria-selected={shown}
            onClick={() => onChoose(area.id)}
            className={`shrink-0 rounded-lg px-5 py-2.5 font-semibold whitespace-nowrap transition ${
              shown ? 'bg-primary text-primary-foreground' : 'bg-secondary text-muted-foreground hover:text-foreground'
            }`}
          >
            {area.name}
          </button>
        );
      })}
    </div>
  );
}
