import type { ReactNode, SelectHTMLAttributes } from 'react';

/** The look of every text input, select and text area of the forms. */
export const inputClassName =
  'w-full rounded-md border border-input bg-background/60 px-3 py-2 text-sm text-foreground outline-none focus:border-primary';

/** A labelled control; the label wraps it, so the label names the control. */
export function FormField({ label, children, wide = false }: { label: string; children: ReactNode; wide?: boolean }) {
  return (
    <label className={`block space-y-1 ${wide ? 'md:col-span-2' : ''}`}>
      <span className="text-sm font-medium text-muted-foreground">{label}</span>
      {children}
    </label>
  );
}

type ChoiceSelectProps = SelectHTMLAttributes<HTMLSelectElement> & {
  /** Value to label, in the order offered. */
  choices: Readonly<Record<string, string>>;
};

/** A select of fixed choices. */
export function ChoiceSelect({ choices, ...select }: ChoiceSelectProps) {
  return (
    <select className={inputClassName} {...select}>
      {Object.entries(choices).map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </select>
  );
}
