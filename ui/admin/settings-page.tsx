import { queryOptions, useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import toast from 'react-hot-toast';
import { BackendClient } from '../data/backend-client';
import { isNoRowError } from '../data/errors';
import { markStale, settingsKeys, writeMarks } from '../data/query-keys';
import type { SettingsRecord } from '../data/records';
import { ChoiceSelect, FormActions, FormField, inputClassName, NumberInput } from '../frame/form-field';
import { numberText, readTypedNumber, unreadableNumber } from '../frame/form-number';
import { LogoImageTypes, logoObjectName } from './logo-object-name';
import { showFailure } from '../frame/show-failure';

const settingsRow = queryOptions({
  queryKey: settingsKeys.all,
  queryFn: async () => {
    const { data, error } = await BackendClient.from('settings').select('*').limit(1).single();
    if (error) {
      if (isNoRowError(error)) return null;
      throw error;
    }
    return data as SettingsRecord;
  },
});

type SettingsValues = Partial<SettingsRecord>;

const currencyChoices = { TRY: 'TRY (₺)', USD: 'USD ($)', EUR: 'EUR (€)' };
const widthChoices = { '80mm': '80mm (Standart)', '58mm': '58mm (Dar)' };
const themeChoices = { light: 'Aydınlık (Light)', dark: 'Karanlık (Dark)' };

const writtenColumns = [
  'business_name',
  'logo_url',
  'theme',
  'currency',
  'tax_rate',
  'receipt_printer_width',
  'business_address',
  'business_phone',
  'business_tax_no',
] as const;

async function saveSettings(values: SettingsValues, logoFile: File | null, rowId: string | undefined) {
  let logoUrl = values.logo_url ?? null;
  if (logoFile) {
    const name = logoObjectName(logoFile.name, Math.random());
    const bucket = BackendClient.storage.from('logos');
    const { error } = await bucket.upload(name, logoFile, { upsert: false });
    if (error) throw error;
    logoUrl = bucket.getPublicUrl(name).data.publicUrl;
  }
  const payload = Object.fromEntries(writtenColumns.map((column) => [column, values[column] ?? null]));
  payload.logo_url = logoUrl;
  const { error } = rowId
    ? await BackendClient.from('settings').update(payload).eq('id', rowId)
    : await BackendClient.from('settings').insert([payload]);
  if (error) throw error;
}

export function SettingsPage() {
  const queryClient = useQueryClient();
  const settings = useQuery(settingsRow);
  const [values, setValues] = useState<SettingsValues>({});
  const [appliedRow, setAppliedRow] = useState<SettingsRecord | null | undefined>(undefined);
  const [logoFile, setLogoFile] = useState<File | null>(null);
  // The tax rate as typed since the row was read; null shows the stored rate, or 20 without one.
  const [taxRateText, setTaxRateText] = useState<string | null>(null);
  const [pickerKey, setPickerKey] = useState(0);

  // The stored row replaces the form whenever a read returns it changed (the first read, a save).
  if (settings.data !== appliedRow) {
    setAppliedRow(settings.data);
    if (settings.data) setValues(settings.data);
    setTaxRateText(null);
  }

  const save = useMutation({
    mutationFn: () => {
      // Without a good read the page cannot know whether a row exists: inserting would add a second one.
      if (settings.data === undefined) throw settings.error ?? new Error('Ayarlar okunamadı');
      const notANumber = unreadableNumber([taxRateText ?? '']);
      if (notANumber) throw new Error(notANumber);
      return saveSettings(values, logoFile, settings.data?.id);
    },
    onSuccess: () => {
      void markStale(queryClient, writeMarks.saveSettings());
      toast.success('Ayarlar başarıyla kaydedildi');
      setLogoFile(null);
      setPickerKey((key) => key + 1);
    },
    onError: showFailure,
  });

  if (settings.isLoading) return <div className="p-6 text-muted-foreground">Yükleniyor...</div>;

  const set = <K extends keyof SettingsValues>(name: K, value: SettingsValues[K]) =>
    setValues((current) => ({ ...current, [name]: value }));
  const text = (name: 'business_name' | 'business_address' | 'business_phone' | 'business_tax_no') => ({
    value: values[name] ?? '',
    onChange: (e: { target: { value: string } }) => set(name, e.target.value),
    className: inputClassName,
  });
  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    save.mutate();
  };

  return (
    <div lang="tr" className="space-y-6 p-6">
      <header>
        <h1 className="text-2xl font-bold">Sistem Ayarları</h1>
        <p className="text-muted-foreground">İşletme bilgileri, yazıcı tercihleri ve genel ayarlar.</p>
      </header>
      <form onSubmit={submit} className="max-w-4xl space-y-6">
        <section className="glass space-y-4 rounded-xl p-6">
          <h2 className="text-lg font-semibold">İşletme Bilgileri</h2>
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="İşletme Adı">
              <input required {...text('business_name')} />
            </FormField>
            <FormField label="Adres (Fiş için)">
              <input placeholder="İşletme adresi..." {...text('business_address')} />
            </FormField>
            <FormField label="Telefon (Fiş için)">
              <input placeholder="0212 000 00 00" {...text('business_phone')} />
            </FormField>
            <FormField label="Vergi Numarası (Opsiyonel)">
              <input placeholder="1234567890" {...text('business_tax_no')} />
            </FormField>
            <FormField label="İşletme Logosu" wide>
              <div className="flex items-center gap-4">
                {logoFile ? (
                  <div className="flex h-16 w-16 items-center justify-center rounded-md border border-primary/40 bg-primary/10 text-center text-xs text-primary">
                    Yeni Seçildi
                  </div>
                ) : (
                  values.logo_url && (
                    <img src={values.logo_url} alt="Logo" className="h-16 w-16 rounded-md bg-white object-contain" />
                  )
                )}
                <input
                  key={pickerKey}
                  type="file"
                  accept={LogoImageTypes}
                  onChange={(e) => setLogoFile(e.target.files?.[0] ?? null)}
                  className="text-sm text-muted-foreground file:mr-3 file:rounded-md file:border-0 file:bg-secondary file:px-3 file:py-2 file:text-foreground"
                />
              </div>
            </FormField>
          </div>
        </section>

        <section className="glass space-y-4 rounded-xl p-6">
          <h2 className="text-lg font-semibold">Bölgesel ve Mali Ayarlar</h2>
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="Para Birimi">
              <ChoiceSelect
                choices={currencyChoices}
                value={values.currency || 'TRY'}
                onChange={(e) => set('currency', e.target.value as SettingsRecord['currency'])}
              />
            </FormField>
            <FormField label="Varsayılan Vergi / KDV Oranı (%)">
              <NumberInput
                value={taxRateText ?? numberText(values.tax_rate || 20)}
                onChange={(e) => {
                  setTaxRateText(e.target.value);
                  set('tax_rate', readTypedNumber(e.target.value));
                }}
              />
            </FormField>
          </div>
        </section>

        <section className="glass space-y-4 rounded-xl p-6">
          <h2 className="text-lg font-semibold">Donanım ve Görünüm</h2>
          <div className="grid gap-4 md:grid-cols-2">
            <FormField label="Termal Yazıcı / Fiş Genişliği">
              <ChoiceSelect
                choices={widthChoices}
                value={values.receipt_printer_width || '80mm'}
                onChange={(e) => set('receipt_printer_width', e.target.value as SettingsRecord['receipt_printer_width'])}
              />
            </FormField>
            <FormField label="Arayüz Teması">
              <ChoiceSelect
                choices={themeChoices}
                value={values.theme || 'light'}
                onChange={(e) => set('theme', e.target.value as SettingsRecord['theme'])}
              />
            </FormField>
          </div>
        </section>

        <FormActions busy={save.isPending} label="Ayarları Kaydet" busyLabel="Kaydediliyor..." />
      </form>
    </div>
  );
}
