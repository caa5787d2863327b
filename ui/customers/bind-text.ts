import type { ChangeEvent } from 'react';
import type { RecordForm } from '../frame/record-form';

type TextKey<F> = { [K in keyof F]: F[K] extends string ? K : never }[keyof F];

/** The value and change handler that tie a text input or select to one field of the form. */
export function bindText<F extends object>(form: RecordForm<F>, name: TextKey<F>) {
  return {
    value: form.fields[name] as string,
    onChange: (event: ChangeEvent<HTMLInputElement | HTMLSelectElement>) =>
      form.setField(name, event.target.value as F[TextKey<F>]),
  };
}
