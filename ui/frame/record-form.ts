import { useReducer, type ChangeEvent } from 'react';
import type { Id } from '../data/records';

/** closed: formOpen false, editingId null; adding: open, null; editing: open, the row's id. */
export interface RecordFormState<F extends object> {
  formOpen: boolean;
  editingId: Id | null;
  fields: F;
  /** The fields as `startEdit` copied them, to tell which ones the user changed; null when adding. */
  copied: F | null;
}

export type RecordFormAction<F extends object> =
  | { type: 'open' }
  | { type: 'edit'; id: Id; fields: F }
  | { type: 'reset'; fields: F }
  | { type: 'set'; name: keyof F; value: F[keyof F] };

export function recordFormReducer<F extends object>(
  state: RecordFormState<F>,
  action: RecordFormAction<F>,
): RecordFormState<F> {
  switch (action.type) {
    case 'open':
      return { ...state, formOpen: true };
    case 'edit':
      return { formOpen: true, editingId: action.id, fields: action.fields, copied: action.fields };
    case 'reset':
      return { formOpen: false, editingId: null, fields: action.fields, copied: null };
    case 'set':
      return { ...state, fields: { ...state.fields, [action.name]: action.value } };
  }
}

export function closedForm<F extends object>(fields: F): RecordFormState<F> {
  return { formOpen: false, editingId: null, fields, copied: null };
}

export interface RecordForm<F extends object> extends RecordFormState<F> {
  /** Opens the form as it stands (its fields are kept). */
  open: () => void;
  startEdit: (id: Id, fields: F) => void;
  /** Closes the form, forgets `editingId` and puts every field back to the current defaults. */
  resetForm: () => void;
  setField: <K extends keyof F>(name: K, value: F[K]) => void;
  /** Whether a field differs from what `startEdit` copied; always true while adding. */
  changed: (name: keyof F) => boolean;
}

/**
 * The form state of a record page. `defaults` is read on every reset, so a default that comes from
 * a lookup (the first area) is the lookup's first row at the moment of the reset.
 */
export function useRecordForm<F extends object>(defaults: F): RecordForm<F> {
  const [state, dispatch] = useReducer(recordFormReducer<F>, defaults, closedForm<F>);
  return {
    ...state,
    open: () => dispatch({ type: 'open' }),
    startEdit: (id, fields) => dispatch({ type: 'edit', id, fields }),
    resetForm: () => dispatch({ type: 'reset', fields: defaults }),
    setField: (name, value) => dispatch({ type: 'set', name, value }),
    changed: (name) => state.copied === null || state.copied[name] !== state.fields[name],
  };
}

type TextKey<F> = { [K in keyof F]: F[K] extends string ? K : never }[keyof F];

/** The value and change handler that tie a text input, text area or select to one text field. */
export function bindText<F extends object>(form: RecordForm<F>, name: TextKey<F>) {
  return {
    value: form.fields[name] as string,
    onChange: (event: ChangeEvent<HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement>) =>
      form.setField(name, event.target.value as F[TextKey<F>]),
  };
}
