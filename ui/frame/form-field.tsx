import type { InputHTMLAttributes, ReactNode, SelectHTMLAttributes } from 'react';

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

/**
 * A number field: a text input, so that "12,50" and "12.50" both reach the one reader
 * (form-number) whatever the web view's locale; phones still offer their number keyboard.
 */
export function NumberInput(input: InputHTMLAttributes<HTMLInputElement>) {
  return <input type="text" inputMode="decimal" autoComplete="off" className={inputClassName} {...input} />;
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

interface FormActionsProps {
  /** "İptal" shows only with a handler. */
  onCancel?: () => void;
  busy: boolean;
  label: string;
  busyLabel: string;
}

/** The buttons under a form: cancel, and submit, disabled and relabelled while the write runs. */
export function FormActions({ onCancel, busy, label, busyLabel }: FormActionsProps) {
  return (
    <div className="flex justify-end gap-3">
      {onCancel && (
        <button type="button" onClick={onCancel} className="rounded-md bg-secondary px-4 py-2">
          İptal
        </button>
      )}
      <button
        type="submit"
        disabled={busy}
        className="rounded-md bg-primary px-4 py-2 font-semibold text-primary-foreground disabled:opacity-50"
      >
        {busy ? busyLabel : label}
      </button>
    </div>
  );
}
