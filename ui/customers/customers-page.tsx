import { useQuery } from '@tanstack/react-query';
import { BackendClient } from '../data/backend-client';
import { useRecordForm } from '../frame/record-form';
import { RecordListPage } from '../frame/record-list-page';
import { useRecordWrites } from '../frame/record-writes';
import { CustomerCard } from './customer-card';
import { customerListQuery, deleteCustomer, saveCustomer } from './customer-data';
import { checkCustomer, customerFields, customerPayload, EmptyCustomerFields } from './customer-fields';
import { CustomerFormFields } from './customer-form-fields';

const texts = {
  heading: 'Müşteri / CRM',
  line: 'Müşterilerinizi, VIP misafirlerinizi ve harcamalarını yönetin.',
  addButton: '+ Yeni Müşteri Ekle',
  formHeadingNew: 'Yeni Müşteri Ekle',
  formHeadingEdit: 'Müşteri Düzenle',
  emptyHeading: 'Henüz müşteri eklenmedi',
  emptyText: 'Müşteri veritabanınızı oluşturarak daha iyi hizmet verin ve toplam harcamaları takip edin.',
  emptyButton: 'İlk Müşteriyi Ekle',
};

export function CustomersPage() {
  const list = useQuery(customerListQuery);
  const form = useRecordForm(EmptyCustomerFields);
  const writes = useRecordWrites(form, {
    page: 'customers',
    check: checkCustomer,
    toPayload: ({ fields }) => customerPayload(fields),
    save: (payload, editingId) => saveCustomer(BackendClient, payload, editingId),
    remove: (id) => deleteCustomer(BackendClient, id),
    texts: {
      inserted: 'Müşteri başarıyla eklendi',
      updated: 'Müşteri güncellendi',
      deleteQuestion: 'Bu müşteriyi silmek istediğinize emin misiniz?',
      deleted: 'Müşteri başarıyla silindi',
      deleteFailedPrefix: 'Silme hatası: ',
    },
  });

  return (
    <section data-screen="customers">
      <RecordListPage
        texts={texts}
        isLoading={list.isPending}
        rows={list.data ?? []}
        form={form}
        saving={writes.saving}
        onSubmit={writes.submitForm}
        fields={<CustomerFormFields form={form} />}
        renderCard={(customer) => (
          <CustomerCard
            key={customer.id}
            customer={customer}
            onEdit={() => form.startEdit(customer.id, customerFields(customer))}
            onDelete={() => writes.deleteRecord(customer.id)}
          />
        )}
      />
    </section>
  );
}
