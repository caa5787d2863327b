import { FormField, inputClassName } from '../frame/form-field';
import type { RecordForm } from '../frame/record-form';
import type { CustomerFields } from './customer-fields';
import { CustomerTagChoices } from './customer-tags';

export function CustomerFormFields({ form }: { form: RecordForm<CustomerFields> }) {
  const { fields, setField } = form;
  return (
    <>
      <FormField label="Ad Soyad">
        <input
          className={inputClassName}
          required
          value={fields.fullName}
          onChange={(event) => setField('fullName', event.target.value)}
        />
      </FormField>
      <FormField label="Telefon">
        <input className={inputClassName} value={fields.phone} onChange={(event) => setField('phone', event.target.value)} />
      </FormField>
      <FormField label="E-posta">
        <input
          type="email"
          className={inputClassName}
          value={fields.email}
          onChange={(event) => setField('email', event.target.value)}
        />
      </FormField>
      <FormField label="Müşteri Etiketi">
        <select className={inputClassName} value={fields.tag} onChange={(event) => setField('tag', event.target.value)}>
          {CustomerTagChoices.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
      </FormField>
      <FormField label="Notlar (Alerji, Tercihler vb.)" wide>
        <input className={inputClassName} value={fields.notes} onChange={(event) => setField('notes', event.target.value)} />
      </FormField>
    </>
  );
}
