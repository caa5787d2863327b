import { formatLira } from '../frame/money';
import { HoverText, paletteColor, useChartHover } from './chart-hover';
import type { PaymentMethodShare } from './report-figures';

const radius = 70;
const circumference = 2 * Math.PI * radius;

/** One segment per share, in the share order, starting at the top and going clockwise. */
export function RingChart({ shares }: { shares: readonly PaymentMethodShare[] }) {
  const { hovered, track, clear } = useChartHover();
  const total = shares.reduce((sum, share) => sum + Math.max(share.value, 0), 0);
  let offset = 0;
  const segments = shares.map((share, index) => {
    const length = total > 0 ? (Math.max(share.value, 0) / total) * circumference : 0;
    const segment = { share, index, length, offset };
    offset += length;
    return segment;
  });
  const shown = hovered ? shares[hovered.index] : undefined;
  return (
    <div data-chart="ring" className="relative h-56 w-56 shrink-0" onMouseLeave={clear}>
      <svg viewBox="0 0 200 200" className="h-full w-full -rotate-90" role="img" aria-label="Ödeme Yöntemi Dağılımı">
        {/* The empty ring under the segments: all that shows while every share is 0. */}
        <circle data-ring="empty" cx="100" cy="100" r={radius} fill="none" strokeWidth={28} className="stroke-secondary" />
        {segments.map(({ share, index, length, offset: start }) => (
          <circle
            key={share.name}
            cx="100"
            cy="100"
            r={radius}
            fill="none"
            stroke={paletteColor(index)}
            strokeWidth={hovered?.index === index ? 34 : 28}
            strokeDasharray={`${length} ${circumference - length}`}
            strokeDashoffset={-start}
            onMouseMove={track(index)}
            className="cursor-pointer transition-[stroke-width]"
          />
        ))}
      </svg>
      <HoverText at={hovered} title={shown?.name ?? ''}>
        {shown ? formatLira(shown.value) : ''}
      </HoverText>
    </div>
  );
}
