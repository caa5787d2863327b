import { FormField, inputClassName, NumberInput } from '../frame/form-field';
import { bindText, type RecordForm } from '../frame/record-form';
import type { TableChoice } from './reservation-data';
import type { ReservationFields } from './reservation-fields';
import { ReservationStatusChoices, ReservationStatusLabels } from './reservation-rules';

interface ReservationFormFieldsProps {
  form: RecordForm<ReservationFields>;
  /** The table lookup; nothing waits for it, an empty one leaves only "Belirtilmedi". */
  tables: readonly TableChoice[];
}

const pickerClassName = `${inputClassName} scheme-dark`;

export function ReservationFormFields({ form, tables }: ReservationFormFieldsProps) {
  return (
    <>
      <FormField label="Müşteri Adı">
        <input className={inputClassName} required {...bindText(form, 'customerName')} />
      </FormField>
      <FormField label="Telefon">
        <input className={inputClassName} {...bindText(form, 'phone')} />
      </FormField>
      <FormField label="Tarih">
        <input type="date" required className={pickerClassName} {...bindText(form, 'date')} />
      </FormField>
      <FormField label="Saat">
        <input type="time" required className={pickerClassName} {...bindText(form, 'time')} />
      </FormField>
      <FormField label="Kişi Sayısı">
        <NumberInput inputMode="numeric" required {...bindText(form, 'partySize')} />
      </FormField>
      <FormField label="Tahsis Edilecek Masa/Şezlong">
        <select className={inputClassName} {...bindText(form, 'assignedTableId')}>
          <option value="">Belirtilmedi</option>
          {tables.map((table) => (
            <option key={table.id} value={table.id}>
              {`${table.areas?.name ?? ''} - ${table.name}`}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label="Durum">
        <select className={inputClassName} {...bindText(form, 'status')}>
          {ReservationStatusChoices.map((status) => (
            <option key={status} value={status}>
              {ReservationStatusLabels[status]}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label="Notlar">
        <input className={inputClassName} {...bindText(form, 'notes')} />
      </FormField>
    </>
  );
}
