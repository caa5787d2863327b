import type { Id } from '../data/records';

/** A row of chips, the chosen one highlighted; a click chooses one. */
export function CategoryChips({
  chips,
  chosenId,
  onChoose,
}: {
  chips: readonly { id: Id; name: string }[];
  chosenId: Id | undefined;
  onChoose: (id: Id) => void;
}) {
  return (
    <div className="flex flex-wrap gap-2">
      {chips.map((c) => (
        <button
          key={c.id}
          type="button"
          aria-pressed={c.id === chosenId}
          onClick={() => onChoose(c.id)}
          className={`shrink-0 rounded-full px-4 py-2 text-sm font-semibold whitespace-nowrap ${
            c.id === chosenId ? 'bg-primary text-primary-foreground' : 'bg-secondary text-muted-foreground hover:text-foreground'
          }`}
        >
          {c.name}
        </button>
      ))}
    </div>
  );
}
