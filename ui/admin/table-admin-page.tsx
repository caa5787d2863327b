import { useQuery } from '@tanstack/react-query';
import { softDelete } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import { areaKeys, tableKeys } from '../data/query-keys';
import { TableStatus, TableType, type TableRecord } from '../data/records';
import { ChoiceSelect, FormField, inputClassName, NumberInput } from '../frame/form-field';
import { numberText, readCount, unreadableNumber } from '../frame/form-number';
import { RecordCard } from '../frame/record-card';
import { bindText, useRecordForm } from '../frame/record-form';
import { RecordListPage } from '../frame/record-list-page';
import { saveRow, useRecordWrites } from '../frame/record-writes';
import { activeRowsQuery } from './catalogue-reads';
import { LookupSelect, lookupGate, type LookupRow } from './lookup-select';
import { adminTableStatusStyle } from './table-status-styles';

type TableRow = TableRecord & { areas: { id: string; name: string } | null };

const tableList = activeRowsQuery<TableRow>({
  key: tableKeys.all,
  table: 'tables',
  select: '*, areas(id, name)',
  order: 'name',
});
const areaLookup = activeRowsQuery<LookupRow>({ key: areaKeys.all, table: 'areas', select: 'id, name' });

const tableTypeLabels: Record<TableType, string> = {
  Table: 'Masa',
  Sunbed: 'Şezlong',
  VIP: 'VIP Loca',
  BarStool: 'Bar Taburesi',
};

const tableStatusLabels: Record<TableStatus, string> = {
  Empty: 'Boş',
  Occupied: 'Dolu',
  Reserved: 'Rezerve',
  WaitingForBill: 'Hesap İstiyor',
  Cleaning: 'Temizlikte',
  Inactive: 'Pasif/Kullanım Dışı',
};

interface TableFields {
  areaId: string;
  name: string;
  type: string;
  capacity: string;
  status: string;
}

export function TableAdminPage() {
  const list = useQuery(tableList);
  const lookup = useQuery(areaLookup);
  const areas = lookup.data ?? [];
  const form = useRecordForm<TableFields>({
    areaId: areas[0]?.id ?? '',
    name: '',
    type: TableType.Table,
    capacity: '2',
    status: TableStatus.Empty,
  });
  const writes = useRecordWrites(form, {
    page: 'tables',
    check: (f) =>
      f.name.trim() === ''
        ? 'Masa/Şezlong adı zorunludur'
        : f.areaId === ''
          ? 'Lütfen bir alan seçin'
          : unreadableNumber([f.capacity], readCount),
    toPayload: ({ fields: f, changed }) => ({
      area_id: f.areaId,
      name: f.name,
      type: f.type,
      capacity: readCount(f.capacity) ?? 1,
      // The floor changes a table's status all evening: only a status chosen here is written.
      ...(changed('status') ? { status: f.status } : {}),
    }),
    save: (payload, editingId) => saveRow(BackendClient, 'tables', payload, editingId),
    remove: (id) => softDelete(BackendClient, 'tables', id),
    texts: {
      inserted: 'Masa başarıyla eklendi',
      updated: 'Masa güncellendi',
      deleteQuestion: 'Silmek istediğinize emin misiniz?',
      deleted: 'Masa silindi',
      deleteFailedPrefix: 'Silme başarısız: ',
    },
  });

  return (
    <RecordListPage
      texts={{
        heading: 'Masa / Şezlong Yönetimi',
        line: 'Farklı alanlardaki kapasiteleri ve oturma düzenini belirleyin.',
        addButton: '+ Yeni Masa/Şezlong Ekle',
        formHeadingNew: 'Yeni Masa/Şezlong Ekle',
        formHeadingEdit: 'Düzenle',
        emptyHeading: 'Henüz masa/şezlong eklenmedi',
        emptyText: 'Müşterilerinizi ağırlayacağınız masaları veya şezlongları tanımlayarak devam edin.',
        emptyButton: 'İlk Masayı Ekle',
      }}
      isLoading={list.isLoading}
      rows={list.data ?? []}
      form={form}
      saving={writes.saving}
      onSubmit={writes.submitForm}
      {...lookupGate(form, lookup, 'Önce en az bir Alan oluşturmalısınız.')}
      fields={
        <>
          <FormField label="Bağlı Olduğu Alan">
            <LookupSelect {...bindText(form, 'areaId')} placeholder="Alan Seçin" rows={areas} />
          </FormField>
          <FormField label="Adı/Numarası">
            <input
              required
              placeholder="Örn: VIP-1 veya Masa 12"
              {...bindText(form, 'name')}
              className={inputClassName}
            />
          </FormField>
          <FormField label="Tip">
            <ChoiceSelect choices={tableTypeLabels} {...bindText(form, 'type')} />
          </FormField>
          <FormField label="Kapasite (Kişi)">
            <NumberInput inputMode="numeric" {...bindText(form, 'capacity')} />
          </FormField>
          <FormField label="Mevcut Durum">
            <ChoiceSelect choices={tableStatusLabels} {...bindText(form, 'status')} />
          </FormField>
        </>
      }
      renderCard={(table) => {
        const style = adminTableStatusStyle(table.status);
        return (
          <RecordCard
            key={table.id}
            className="pl-7"
            onEdit={() =>
              form.startEdit(table.id, {
                areaId: table.area_id,
                name: table.name,
                type: table.type,
                capacity: numberText(table.capacity),
                status: table.status ?? '',
              })
            }
            onDelete={() => writes.deleteRecord(table.id)}
          >
            <div className={`absolute inset-y-0 left-0 w-1.5 ${style.stripe}`} />
            <h3 className="pr-20 text-lg font-semibold">{table.name}</h3>
            <dl className="mt-2 space-y-0.5 text-sm text-muted-foreground">
              <div>
                Alan: <span className="text-foreground">{table.areas?.name}</span>
              </div>
              <div>
                Tip: <span className="text-foreground">{table.type}</span>
              </div>
              <div>
                Kapasite: <span className="text-foreground">{table.capacity} Kişi</span>
              </div>
            </dl>
            <span lang="en" className={`mt-3 inline-block rounded-full border px-2 py-0.5 text-xs uppercase ${style.badge}`}>
              {table.status || 'Empty'}
            </span>
          </RecordCard>
        );
      }}
    />
  );
}
