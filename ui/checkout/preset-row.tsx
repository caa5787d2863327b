interface PresetRowProps {
  label: string;
  presets: readonly number[];
  chosen: number;
  onChoose: (percent: number) => void;
}

/** One row of percent presets; the chosen one in the primary colour. */
export function PresetRow({ label, presets, chosen, onChoose }: PresetRowProps) {
  return (
    <div>
      <div className="mb-2 text-sm text-muted-foreground">{label}</div>
      <div className="flex gap-2">
        {presets.map((percent) => (
          <button
            key={percent}
            type="button"
            aria-pressed={percent === chosen}
            onClick={() => onChoose(percent)}
            className={
              percent === chosen
                ? 'flex-1 rounded-md bg-primary px-3 py-2 font-semibold text-primary-foreground'
                : 'flex-1 rounded-md bg-secondary px-3 py-2 text-secondary-foreground hover:bg-secondary/70'
            }
          >
            %{percent}
          </button>
        ))}
      </div>
    </div>
  );
}
