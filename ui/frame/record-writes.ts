import { useMutation, useQueryClient } from '@tanstack/react-query';
import toast from 'react-hot-toast';
import type { BackendClientType } from '../data/backend-client';
import { messageOf } from '../data/errors';
import { markStale, writeMarks, type RecordPage } from '../data/query-keys';
import type { Id } from '../data/records';
import { confirmAction } from './confirm-action';
import type { RecordForm } from './record-form';

/** What a single write answers: nothing, or the service's error. */
export type WriteAnswer = PromiseLike<{ error: { message: string } | null }>;

export interface RecordWriteSpec<F extends object, P> {
  page: RecordPage;
  /** The member's checks in order: the first failing one's notice text, or null. */
  check: (fields: F) => string | null;
  toPayload: (form: RecordForm<F>) => P;
  /** Update of the row `editingId` when it is set, else insert of one row. */
  save: (payload: P, editingId: Id | null) => WriteAnswer;
  remove: (id: Id) => WriteAnswer;
  texts: {
    inserted: string;
    updated: string;
    deleteQuestion: string;
    deleted: string;
    /** "Silme başarısız: " on the catalogue pages, "Silme hatası: " where rows are removed outright. */
    deleteFailedPrefix: string;
  };
}

export const SaveFailedPrefix = 'Hata oluştu: ';

async function answered(write: WriteAnswer): Promise<void> {
  const { error } = await write;
  if (error) throw new Error(error.message);
}

/** Update by id or insert as a list of one row: the save of every record page. */
export function saveRow<P extends object>(
  client: BackendClientType,
  table: string,
  payload: P,
  editingId: Id | null,
): WriteAnswer {
  return editingId !== null
    ? client.from(table).update(payload).eq('id', editingId)
    : client.from(table).insert([payload]);
}

/** `submitForm` and `deleteRecord` of a record page, with their notices and marks. */
export function useRecordWrites<F extends object, P>(form: RecordForm<F>, spec: RecordWriteSpec<F, P>) {
  const queryClient = useQueryClient();

  const save = useMutation({
    mutationFn: ({ payload, editingId }: { payload: P; editingId: Id | null }) =>
      answered(spec.save(payload, editingId)),
    onSuccess: (_answer, { editingId }) => {
      void markStale(queryClient, writeMarks.saveRecord(spec.page));
      toast.success(editingId !== null ? spec.texts.updated : spec.texts.inserted);
      form.resetForm();
    },
    onError: (error) => toast.error(SaveFailedPrefix + messageOf(error)),
  });

  const remove = useMutation({
    mutationFn: (id: Id) => answered(spec.remove(id)),
    onSuccess: () => {
      void markStale(queryClient, writeMarks.deleteRecord(spec.page));
      toast.success(spec.texts.deleted);
    },
    onError: (error) => toast.error(spec.texts.deleteFailedPrefix + messageOf(error)),
  });

  return {
    saving: save.isPending,
    submitForm: () => {
      const problem = spec.check(form.fields);
      if (problem !== null) {
        toast.error(problem);
        return;
      }
      save.mutate({ payload: spec.toPayload(form), editingId: form.editingId });
    },
    deleteRecord: (id: Id) => {
      if (confirmAction(spec.texts.deleteQuestion)) remove.mutate(id);
    },
  };
}

export type RecordWrites = ReturnType<typeof useRecordWrites>;
