import { useQuery } from '@tanstack/react-query';
import { softDelete } from '../data/active-rows';
import { BackendClient } from '../data/backend-client';
import { categoryKeys, productKeys } from '../data/query-keys';
import { Department, type ProductRecord } from '../data/records';
import { ChoiceSelect, FormField, inputClassName, NumberInput } from '../frame/form-field';
import { numberText, readTypedNumber, unreadableNumber } from '../frame/form-number';
import { formatLira } from '../frame/money';
import { RecordCard } from '../frame/record-card';
import { bindText, useRecordForm } from '../frame/record-form';
import { RecordListPage } from '../frame/record-list-page';
import { saveRow, useRecordWrites } from '../frame/record-writes';
import { activeRowsQuery } from './catalogue-reads';
import { LookupSelect, lookupGate, type LookupRow } from './lookup-select';
import { productStockBadge } from './product-stock-badge';

type ProductRow = ProductRecord & { categories: { id: string; name: string } | null };

const productList = activeRowsQuery<ProductRow>({
  key: productKeys.all,
  table: 'products',
  select: '*, categories(id, name)',
  order: 'name',
});
const categoryLookup = activeRowsQuery<LookupRow>({
  key: categoryKeys.all,
  table: 'categories',
  select: 'id, name',
});

const departmentLabels: Record<Department, string> = {
  Direct: 'Direkt Verilir',
  Bar: 'Bar Ekranına Düşsün',
  Kitchen: 'Mutfak Ekranına Düşsün',
};

interface ProductFields {
  categoryId: string;
  name: string;
  price: string;
  taxRate: string;
  department: string;
  description: string;
  trackStock: boolean;
  unit: string;
  currentStock: string;
  minStock: string;
}

const badgeClassName = 'rounded-full border px-2 py-0.5 text-xs uppercase';

export function ProductAdminPage() {
  const list = useQuery(productList);
  const lookup = useQuery(categoryLookup);
  const categories = lookup.data ?? [];
  const form = useRecordForm<ProductFields>({
    categoryId: categories[0]?.id ?? '',
    name: '',
    price: '0',
    taxRate: '10',
    department: Department.Direct,
    description: '',
    trackStock: false,
    unit: 'Adet',
    currentStock: '0',
    minStock: '0',
  });
  const writes = useRecordWrites(form, {
    page: 'products',
    check: (f) =>
      f.name.trim() === ''
        ? 'Ürün adı zorunludur'
        : f.categoryId === ''
          ? 'Kategori seçimi zorunludur'
          : unreadableNumber([f.price, f.taxRate, f.currentStock, f.minStock]),
    toPayload: ({ fields: f, changed }) => ({
      category_id: f.categoryId,
      name: f.name,
      price: readTypedNumber(f.price) ?? 0,
      tax_rate: readTypedNumber(f.taxRate) ?? 0,
      department: f.department,
      description: f.description,
      track_stock: f.trackStock,
      unit: f.unit,
      // Sales lower the stock meanwhile: only a level typed here replaces the stored one.
      ...(changed('currentStock') ? { current_stock: readTypedNumber(f.currentStock) ?? 0 } : {}),
      min_stock: readTypedNumber(f.minStock) ?? 0,
    }),
    save: (payload, editingId) => saveRow(BackendClient, 'products', payload, editingId),
    remove: (id) => softDelete(BackendClient, 'products', id),
    texts: {
      inserted: 'Ürün başarıyla eklendi',
      updated: 'Ürün güncellendi',
      deleteQuestion: 'Silmek istediğinize emin misiniz?',
      deleted: 'Ürün silindi',
      deleteFailedPrefix: 'Silme başarısız: ',
    },
  });
  const { fields, setField } = form;

  return (
    <RecordListPage
      texts={{
        heading: 'Ürün Yönetimi',
        line: 'Menüdeki tüm satış kalemlerini ve detaylarını ayarlayın.',
        addButton: '+ Yeni Ürün Ekle',
        formHeadingNew: 'Yeni Ürün Ekle',
        formHeadingEdit: 'Ürünü Düzenle',
        emptyHeading: 'Henüz ürün eklenmedi',
        emptyText: 'Müşterilerinize sunacağınız içecekleri, yemekleri ve servisleri buraya ekleyin.',
        emptyButton: 'İlk Ürünü Ekle',
      }}
      isLoading={list.isLoading}
      rows={list.data ?? []}
      form={form}
      saving={writes.saving}
      onSubmit={writes.submitForm}
      {...lookupGate(form, lookup, 'Önce en az bir Kategori oluşturmalısınız.')}
      fields={
        <>
          <FormField label="Kategori">
            <LookupSelect {...bindText(form, 'categoryId')} placeholder="Seçiniz" rows={categories} />
          </FormField>
          <FormField label="Ürün Adı">
            <input
              required
              {...bindText(form, 'name')}
              className={inputClassName}
            />
          </FormField>
          <FormField label="Fiyat (TL)">
            <NumberInput required {...bindText(form, 'price')} />
          </FormField>
          <FormField label="KDV Oranı (%)">
            <NumberInput {...bindText(form, 'taxRate')} />
          </FormField>
          <FormField label="Hazırlama Departmanı">
            <ChoiceSelect choices={departmentLabels} {...bindText(form, 'department')} />
          </FormField>
          <FormField label="Açıklama (İçerik vb.)" wide>
            <textarea
              rows={2}
              {...bindText(form, 'description')}
              className={inputClassName}
            />
          </FormField>
          <label className="flex items-center gap-2 md:col-span-2">
            <input
              type="checkbox"
              checked={fields.trackStock}
              onChange={(e) => setField('trackStock', e.target.checked)}
              className="h-4 w-4 accent-primary"
            />
            <span className="text-sm font-medium">Stok Takibi Yapılsın Mı?</span>
          </label>
          {fields.trackStock && (
            <>
              <FormField label="Birim (Adet, Porsiyon, Şişe vb.)">
                <input {...bindText(form, 'unit')} className={inputClassName} />
              </FormField>
              <FormField label="Mevcut Stok">
                <NumberInput {...bindText(form, 'currentStock')} />
              </FormField>
              <FormField label="Minimum Stok Uyarı Sınırı">
                <NumberInput {...bindText(form, 'minStock')} />
              </FormField>
            </>
          )}
        </>
      }
      renderCard={(product) => {
        const stock = productStockBadge(product);
        return (
          <RecordCard
            key={product.id}
            className="flex flex-col"
            onEdit={() =>
              form.startEdit(product.id, {
                categoryId: product.category_id,
                name: product.name,
                price: numberText(product.price),
                taxRate: numberText(product.tax_rate),
                department: product.department,
                description: product.description ?? '',
                trackStock: product.track_stock,
                unit: product.unit || 'Adet',
                currentStock: numberText(product.current_stock, '0'),
                minStock: numberText(product.min_stock, '0'),
              })
            }
            onDelete={() => writes.deleteRecord(product.id)}
          >
            <h3 className="pr-20 text-lg font-semibold">{product.name}</h3>
            {product.description && (
              <p className="mt-1 line-clamp-2 text-sm text-muted-foreground">{product.description}</p>
            )}
            <div className="mt-3 mb-4 flex flex-wrap gap-2">
              <span className={`${badgeClassName} border-primary/30 bg-primary/10 text-primary`}>
                {product.categories?.name}
              </span>
              {/* Stored values are English words: upper-cased as such. */}
              <span lang="en" className={`${badgeClassName} border-white/10 bg-secondary text-muted-foreground`}>
                {product.department}
              </span>
              {stock && <span className={`${badgeClassName} ${stock.className}`}>{stock.text}</span>}
            </div>
            <div className="mt-auto flex items-end justify-between border-t border-border pt-3">
              <span className="text-lg font-bold text-primary">{formatLira(product.price)}</span>
              <span className="text-sm text-muted-foreground">KDV: %{product.tax_rate}</span>
            </div>
          </RecordCard>
        );
      }}
    />
  );
}
