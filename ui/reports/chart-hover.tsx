import { useState, type MouseEvent, type ReactNode } from 'react';

/** The chart palette, used in order and repeated after the fifth entry. */
export const ChartPalette = ['#f97316', '#3b82f6', '#8b5cf6', '#10b981', '#ef4444'];

export function paletteColor(position: number): string {
  return ChartPalette[position % ChartPalette.length] ?? '#f97316';
}

interface Hovered {
  index: number;
  x: number;
  y: number;
}

/**
 * Which mark of a chart the pointer rests on, and where inside the chart's box, so that the hover
 * text can follow it. `track(i)` goes on each mark; `clear` on the chart's box.
 */
export function useChartHover() {
  const [hovered, setHovered] = useState<Hovered | null>(null);
  const track = (index: number) => (event: MouseEvent<Element>) => {
    const box = (event.currentTarget as Element).closest('[data-chart]')?.getBoundingClientRect();
    if (box) setHovered({ index, x: event.clientX - box.left, y: event.clientY - box.top });
  };
  return { hovered, track, clear: () => setHovered(null) };
}

/** The hover text: a title line (the entry's name) and the value line. */
export function HoverText({ at, title, children }: { at: Hovered | null; title: string; children: ReactNode }) {
  if (!at) return null;
  return (
    <div
      role="tooltip"
      className="pointer-events-none absolute z-10 rounded-md border border-border bg-card px-3 py-2 text-sm whitespace-nowrap shadow-lg"
      style={{ left: at.x + 12, top: at.y + 12 }}
    >
      <div className="font-semibold">{title}</div>
      <div className="text-muted-foreground">{children}</div>
    </div>
  );
}
