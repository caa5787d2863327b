import type { FormEvent, ReactNode } from 'react';
import type { Id } from '../data/records';
import { FormActions } from './form-field';
import type { RecordForm } from './record-form';

export interface RecordListTexts {
  heading: string;
  line: string;
  addButton: string;
  formHeadingNew: string;
  formHeadingEdit: string;
  emptyHeading: ReactNode;
  emptyText: string;
  emptyButton: string;
}

interface RecordListPageProps<Row extends { id: Id }, F extends object> {
  texts: RecordListTexts;
  /** True only while the first list read runs. */
  isLoading: boolean;
  rows: readonly Row[];
  form: RecordForm<F>;
  saving: boolean;
  onSubmit: () => void;
  /** The fields of the form panel. */
  fields: ReactNode;
  renderCard: (row: Row) => ReactNode;
  /** The header's add button; by default it only opens the form. */
  onAdd?: () => void;
  /** The empty state's add button; by default the header's. */
  onEmptyAdd?: () => void;
  addDisabled?: boolean;
  /** Beside the add button in the header (a day picker). */
  headerExtra?: ReactNode;
  /** While set and the form is closed, shown in place of the empty state and the cards. */
  blocker?: ReactNode;
}

/** A list of records as cards, with an in-page form panel that adds a record or edits one. */
export function RecordListPage<Row extends { id: Id }, F extends object>(props: RecordListPageProps<Row, F>) {
  const { texts, form, rows } = props;
  if (props.isLoading) return <div className="p-6 text-muted-foreground">Yükleniyor...</div>;

  const onAdd = props.onAdd ?? form.open;
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    props.onSubmit();
  };

  return (
    <div lang="tr" className="space-y-6 p-6">
      <header className="flex flex-wrap items-center justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold">{texts.heading}</h1>
          <p className="text-muted-foreground">{texts.line}</p>
        </div>
        <div className="flex items-center gap-3">
          {props.headerExtra}
          {!form.formOpen && (
            <button
              type="button"
              onClick={onAdd}
              disabled={props.addDisabled}
              className="rounded-md bg-primary px-4 py-2 font-semibold text-primary-foreground disabled:opacity-50"
            >
              {texts.addButton}
            </button>
          )}
        </div>
      </header>

      {form.formOpen && (
        <form onSubmit={submit} className="glass space-y-4 rounded-xl p-6">
          <h2 className="text-lg font-semibold">{form.editingId !== null ? texts.formHeadingEdit : texts.formHeadingNew}</h2>
          <div className="grid gap-4 md:grid-cols-2">{props.fields}</div>
          <FormActions onCancel={form.resetForm} busy={props.saving} label="Kaydet" busyLabel="Kaydediliyor..." />
        </form>
      )}

      {props.blocker && !form.formOpen ? (
        props.blocker
      ) : rows.length === 0 && !form.formOpen ? (
        <EmptyCard heading={texts.emptyHeading} text={texts.emptyText}>
          <button
            type="button"
            onClick={props.onEmptyAdd ?? onAdd}
            className="mt-4 rounded-md bg-primary px-4 py-2 font-semibold text-primary-foreground"
          >
            {texts.emptyButton}
          </button>
        </EmptyCard>
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">{rows.map(props.renderCard)}</div>
      )}
    </div>
  );
}

/** The card a list shows while it holds no row. */
export function EmptyCard({ heading, text, children }: { heading: ReactNode; text: string; children?: ReactNode }) {
  return (
    <div className="glass rounded-xl p-10 text-center">
      <h3 className="text-lg font-semibold">{heading}</h3>
      <p className="mx-auto mt-2 max-w-lg text-muted-foreground">{text}</p>
      {children}
    </div>
  );
}

/** The warning card a page shows while a record it needs first (an area, a category) is missing. */
export function RecordListBlocker({ text }: { text: string }) {
  return (
    <div className="rounded-xl border border-orange-500/30 bg-orange-500/10 p-6 text-center text-orange-500">
      {text}
    </div>
  );
}
