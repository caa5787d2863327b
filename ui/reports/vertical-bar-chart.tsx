import { formatLira } from '../frame/money';
import { HoverText, paletteColor, useChartHover } from './chart-hover';
import type { StaffSalesTotal } from './report-figures';

/** One bar per member of staff in list order, names below, the height the amount sold. */
export function VerticalBarChart({ staff }: { staff: readonly StaffSalesTotal[] }) {
  const { hovered, track, clear } = useChartHover();
  const highest = Math.max(...staff.map((s) => s.amount), 0) || 1;
  const shown = hovered ? staff[hovered.index] : undefined;
  return (
    <div data-chart="vertical-bars" className="relative" onMouseLeave={clear}>
      <div className="flex h-64 items-end gap-4 border-b border-border px-2">
        {staff.map((member, index) => (
          <div key={member.name} className="flex h-full flex-1 items-end justify-center">
            <div
              data-bar
              className="w-full max-w-16 cursor-pointer rounded-t-md hover:opacity-80"
              style={{ height: `${(Math.max(member.amount, 0) / highest) * 100}%`, background: paletteColor(index) }}
              onMouseMove={track(index)}
            />
          </div>
        ))}
      </div>
      <div className="flex gap-4 px-2 pt-2">
        {staff.map((member) => (
          <div key={member.name} className="flex-1 truncate text-center text-sm text-muted-foreground" title={member.name}>
            {member.name}
          </div>
        ))}
      </div>
      <HoverText at={hovered} title={shown?.name ?? ''}>
        {shown ? formatLira(shown.amount) : ''}
      </HoverText>
    </div>
  );
}
