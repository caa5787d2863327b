import { FormField, inputClassName } from '../frame/form-field';
import type { RecordForm } from '../frame/record-form';
import type { ReservationStatus } from '../data/records';
import type { TableChoice } from './reservation-data';
import type { ReservationFields } from './reservation-fields';
import { ReservationStatusChoices, ReservationStatusLabels } from './reservation-rules';

interface ReservationFormFieldsProps {
  form: RecordForm<ReservationFields>;
  /** The table lookup; nothing waits for it, an empty one leaves only "Belirtilmedi". */
  tables: readonly TableChoice[];
}

export function ReservationFormFields({ form, tables }: ReservationFormFieldsProps) {
  const { fields, setField } = form;
  return (
    <>
      <FormField label="Müşteri Adı">
        <input
          className={inputClassName}
          required
          value={fields.customerName}
          onChange={(event) => setField('customerName', event.target.value)}
        />
      </FormField>
      <FormField label="Telefon">
        <input className={inputClassName} value={fields.phone} onChange={(event) => setField('phone', event.target.value)} />
      </FormField>
      <FormField label="Tarih">
        <input
          type="date"
          required
          className={`${inputClassName} scheme-dark`}
          value={fields.date}
          onChange={(event) => setField('date', event.target.value)}
        />
      </FormField>
      <FormField label="Saat">
        <input
          type="time"
          required
          className={`${inputClassName} scheme-dark`}
          value={fields.time}
          onChange={(event) => setField('time', event.target.value)}
        />
      </FormField>
      <FormField label="Kişi Sayısı">
        <input
          type="number"
          min={1}
          required
          className={inputClassName}
          value={fields.partySize}
          onChange={(event) => setField('partySize', event.target.value)}
        />
      </FormField>
      <FormField label="Tahsis Edilecek Masa/Şezlong">
        <select
          className={inputClassName}
          value={fields.assignedTableId}
          onChange={(event) => setField('assignedTableId', event.target.value)}
        >
          <option value="">Belirtilmedi</option>
          {tables.map((table) => (
            <option key={table.id} value={table.id}>
              {`${table.areas?.name ?? ''} - ${table.name}`}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label="Durum">
        <select
          className={inputClassName}
          value={fields.status}
          onChange={(event) => setField('status', event.target.value as ReservationStatus)}
        >
          {ReservationStatusChoices.map((status) => (
            <option key={status} value={status}>
              {ReservationStatusLabels[status]}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label="Notlar">
        <input className={inputClassName} value={fields.notes} onChange={(event) => setField('notes', event.target.value)} />
      </FormField>
    </>
  );
}
