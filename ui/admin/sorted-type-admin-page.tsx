import { useQuery, type QueryKey } from '@tanstack/react-query';
import { softDelete } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import type { RecordPage } from '../data/query-keys';
import type { Id } from '../data/records';
import { ChoiceSelect, FormField, inputClassName } from '../frame/form-field';
import { numberText, readWholeNumber } from '../frame/form-number';
import { RecordCard } from '../frame/record-card';
import { bindText, useRecordForm } from '../frame/record-form';
import { RecordListPage, type RecordListTexts } from '../frame/record-list-page';
import { saveRow, useRecordWrites } from '../frame/record-writes';
import { activeRowsQuery } from './catalogue-reads';

/** An area or a category: a name, a type, a place in the order. */
interface SortedTypeRecord {
  id: Id;
  name: string;
  type: string;
  sort_order: number;
  is_active: boolean | null;
}

export interface SortedTypePageConfig {
  table: 'areas' | 'categories';
  key: QueryKey;
  page: Extract<RecordPage, 'areas' | 'categories'>;
  texts: RecordListTexts;
  labels: { name: string; namePlaceholder: string; type: string; sortOrder: string };
  /** The type choices, value to label, the first being the default. */
  types: Readonly<Record<string, string>>;
  notices: { nameMissing: string; inserted: string; updated: string; deleteQuestion: string; deleted: string };
  /** Tooltips of the card's buttons. */
  cardTitles?: { edit: string; delete: string };
  /** Shows a failed list read in place of the page instead of the empty state. */
  showsReadError?: boolean;
}

interface SortedTypeFields {
  name: string;
  type: string;
  sortOrder: string;
  /** Carried unchanged from the record; the form has no control for it. */
  isActive: boolean | null;
}

function errorText(error: unknown): string {
  return typeof error === 'object' && error !== null && 'message' in error ? String(error.message) : String(error);
}

/** The area and category pages: one record list over a table of named, typed, sorted rows. */
export function SortedTypeAdminPage({ config }: { config: SortedTypePageConfig }) {
  const list = useQuery(
    activeRowsQuery<SortedTypeRecord>({ key: config.key, table: config.table, select: '*', order: 'sort_order' }),
  );
  const form = useRecordForm<SortedTypeFields>({
    name: '',
    type: Object.keys(config.types)[0] ?? '',
    sortOrder: '0',
    isActive: true,
  });
  const writes = useRecordWrites(form, {
    page: config.page,
    check: (f) => (f.name.trim() === '' ? config.notices.nameMissing : null),
    toPayload: ({ fields: f }) => ({
      name: f.name,
      type: f.type,
      sort_order: readWholeNumber(f.sortOrder, 0),
      is_active: f.isActive,
    }),
    save: (payload, editingId) => saveRow(BackendClient, config.table, payload, editingId),
    remove: (id) => softDelete(BackendClient, config.table, id),
    texts: { ...config.notices, deleteFailedPrefix: 'Silme başarısız: ' },
  });

  if (config.showsReadError && list.isError) {
    return (
      <div className="m-6 rounded-xl border border-red-500/30 bg-red-500/10 p-6 text-red-500">
        HATA OLUŞTU: {errorText(list.error)}
      </div>
    );
  }

  return (
    <RecordListPage
      texts={config.texts}
      isLoading={list.isLoading}
      rows={list.data ?? []}
      form={form}
      saving={writes.saving}
      onSubmit={writes.submitForm}
      fields={
        <>
          <FormField label={config.labels.name}>
            <input
              required
              placeholder={config.labels.namePlaceholder}
              {...bindText(form, 'name')}
              className={inputClassName}
            />
          </FormField>
          <FormField label={config.labels.type}>
            <ChoiceSelect choices={config.types} {...bindText(form, 'type')} />
          </FormField>
          <FormField label={config.labels.sortOrder}>
            <input
              type="number"
              {...bindText(form, 'sortOrder')}
              className={inputClassName}
            />
          </FormField>
        </>
      }
      renderCard={(row) => (
        <RecordCard
          key={row.id}
          editTitle={config.cardTitles?.edit}
          deleteTitle={config.cardTitles?.delete}
          onEdit={() =>
            form.startEdit(row.id, {
              name: row.name,
              type: row.type,
              sortOrder: numberText(row.sort_order),
              isActive: row.is_active,
            })
          }
          onDelete={() => writes.deleteRecord(row.id)}
        >
          <h3 className="pr-20 text-lg font-semibold">{row.name}</h3>
          <span className="mt-2 inline-block rounded-full border border-primary/30 bg-primary/10 px-2 py-0.5 text-xs text-primary">
            {row.type}
          </span>
        </RecordCard>
      )}
    />
  );
}
