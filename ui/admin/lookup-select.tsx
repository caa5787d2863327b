import type { UseQueryResult } from '@tanstack/react-query';
import type { ChangeEvent } from 'react';
import { inputClassName } from '../frame/form-field';
import type { RecordForm } from '../frame/record-form';
import { RecordListBlocker } from '../frame/record-list-page';

export interface LookupRow {
  id: string;
  name: string;
}

interface LookupSelectProps {
  value: string;
  onChange: (event: ChangeEvent<HTMLSelectElement>) => void;
  placeholder: string;
  rows: readonly LookupRow[];
}

/** A required choice of one looked-up row by its id, starting at a disabled empty option. */
export function LookupSelect({ value, onChange, placeholder, rows }: LookupSelectProps) {
  return (
    <select required value={value} onChange={onChange} className={inputClassName}>
      <option value="" disabled>
        {placeholder}
      </option>
      {rows.map((row) => (
        <option key={row.id} value={row.id}>
          {row.name}
        </option>
      ))}
    </select>
  );
}

/**
 * The add buttons and the warning card of a page whose records need a looked-up row (a table
 * its area, a product its category): a new record starts at the first row of the lookup.
 */
export function lookupGate<F extends object>(form: RecordForm<F>, lookup: UseQueryResult<LookupRow[]>, warning: string) {
  const missing = (lookup.data ?? []).length === 0;
  return {
    onAdd: () => {
      form.resetForm();
      form.open();
    },
    addDisabled: missing,
    // Nothing shows while the lookup is first read.
    blocker: missing && !lookup.isPending ? <RecordListBlocker text={warning} /> : null,
  };
}
