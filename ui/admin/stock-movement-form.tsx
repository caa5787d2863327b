import type { FormEvent } from 'react';
import type { StockMovementType } from '../data/records';
import { ChoiceSelect, FormActions, FormField, inputClassName, NumberInput } from '../frame/form-field';
import { stockLevelText } from './product-stock-badge';
import type { StockMovementFields, TrackedProduct } from './stock-movement-plan';
import { stockMovementStyles } from './stock-movement-styles';

const movementChoices = Object.fromEntries(
  Object.entries(stockMovementStyles).map(([type, style]) => [type, style.formLabel]),
);

interface StockMovementFormProps {
  fields: StockMovementFields;
  onChange: (fields: StockMovementFields) => void;
  products: readonly TrackedProduct[];
  recording: boolean;
  onCancel: () => void;
  onSubmit: () => void;
}

export function StockMovementForm({ fields, onChange, products, recording, onCancel, onSubmit }: StockMovementFormProps) {
  const set = <K extends keyof StockMovementFields>(name: K, value: StockMovementFields[K]) =>
    onChange({ ...fields, [name]: value });
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <form onSubmit={submit} className="glass space-y-4 rounded-xl p-6">
      <h2 className="text-lg font-semibold">Yeni Stok Hareketi</h2>
      <div className="grid gap-4 md:grid-cols-2">
        <FormField label="İşlem Tipi">
          <ChoiceSelect
            choices={movementChoices}
            value={fields.movementType}
            onChange={(e) => set('movementType', e.target.value as StockMovementType)}
          />
        </FormField>
        <FormField label="Ürün (Sadece stok takibi açık olanlar)">
          <select
            required
            value={fields.productId}
            onChange={(e) => set('productId', e.target.value)}
            className={inputClassName}
          >
            <option value="">Seçiniz</option>
            {products.map((product) => (
              <option key={product.id} value={product.id}>
                {`${product.name} (Mevcut: ${stockLevelText(product)})`}
              </option>
            ))}
          </select>
        </FormField>
        <FormField label="Miktar">
          <NumberInput required value={fields.quantity} onChange={(e) => set('quantity', e.target.value)} />
        </FormField>
        <FormField label="Açıklama / Fiş No / Not">
          <input value={fields.note} onChange={(e) => set('note', e.target.value)} className={inputClassName} />
        </FormField>
      </div>
      <FormActions onCancel={onCancel} busy={recording} label="İşlemi Kaydet" busyLabel="İşleniyor..." />
    </form>
  );
}
