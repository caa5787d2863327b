import { FormField, inputClassName } from '../frame/form-field';
import { bindText, type RecordForm } from '../frame/record-form';
import type { CustomerFields } from './customer-fields';
import { CustomerTagChoices } from './customer-tags';

export function CustomerFormFields({ form }: { form: RecordForm<CustomerFields> }) {
  return (
    <>
      <FormField label="Ad Soyad">
        <input className={inputClassName} required {...bindText(form, 'fullName')} />
      </FormField>
      <FormField label="Telefon">
        <input className={inputClassName} {...bindText(form, 'phone')} />
      </FormField>
      <FormField label="E-posta">
        <input type="email" className={inputClassName} {...bindText(form, 'email')} />
      </FormField>
      <FormField label="Müşteri Etiketi">
        <select className={inputClassName} {...bindText(form, 'tag')}>
          {CustomerTagChoices.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label="Notlar (Alerji, Tercihler vb.)" wide>
        <input className={inputClassName} {...bindText(form, 'notes')} />
      </FormField>
    </>
  );
}
