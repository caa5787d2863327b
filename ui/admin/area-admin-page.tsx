import { areaKeys } from '../data/query-keys';
import { SortedTypeAdminPage, type SortedTypePageConfig } from './sorted-type-admin-page';

const areaPage: SortedTypePageConfig = {
  table: 'areas',
  key: areaKeys.all,
  page: 'areas',
  texts: {
    heading: 'Alan Yönetimi',
    line: 'İşletmenizdeki servis alanlarını yapılandırın.',
    addButton: '+ Yeni Alan Ekle',
    formHeadingNew: 'Yeni Alan Ekle',
    formHeadingEdit: 'Alanı Düzenle',
    emptyHeading: 'Henüz alan eklenmedi',
    emptyText: 'Müşterilerinize hizmet vereceğiniz İskele, Bar, Restaurant gibi alanları oluşturarak başlayın.',
    emptyButton: 'İlk Alanı Oluştur',
  },
  labels: { name: 'Alan Adı', namePlaceholder: 'Örn: İskele', type: 'Alan Tipi', sortOrder: 'Sıra (Görünüm Sırası)' },
  types: {
    Restaurant: 'Restaurant',
    Bar: 'Bar',
    Pier: 'İskele (Pier)',
    Pool: 'Havuz (Pool)',
    VIP: 'VIP',
    Sunbed: 'Şezlong Alanı',
  },
  notices: {
    nameMissing: 'Alan adı zorunludur',
    inserted: 'Alan başarıyla eklendi',
    updated: 'Alan güncellendi',
    deleteQuestion: 'Bu alanı silmek istediğinize emin misiniz?',
    deleted: 'Alan silindi',
  },
  cardTitles: { edit: 'Düzenle', delete: 'Sil' },
};

export function AreaAdminPage() {
  return <SortedTypeAdminPage config={areaPage} />;
}
