import { categoryKeys } from '../data/query-keys';
import { SortedTypeAdminPage, type SortedTypePageConfig } from './sorted-type-admin-page';

const categoryPage: SortedTypePageConfig = {
  table: 'categories',
  key: categoryKeys.all,
  page: 'categories',
  texts: {
    heading: 'Kategori Yönetimi',
    line: 'Menüdeki ürün gruplarını yönetin.',
    addButton: '+ Yeni Kategori Ekle',
    formHeadingNew: 'Yeni Kategori Ekle',
    formHeadingEdit: 'Kategoriyi Düzenle',
    emptyHeading: 'Henüz kategori eklenmedi',
    emptyText:
      'Menünüzü oluşturmaya başlamak için ana kategorileri (Örn: Soğuk İçecekler, Ana Yemekler) belirleyin.',
    emptyButton: 'İlk Kategoriyi Ekle',
  },
  labels: { name: 'Kategori Adı', namePlaceholder: 'Örn: Sıcak İçecekler', type: 'Tip', sortOrder: 'Sıra' },
  types: {
    General: 'Genel',
    Bar: 'Bar Menüsü',
    Kitchen: 'Mutfak Menüsü',
  },
  notices: {
    nameMissing: 'Kategori adı zorunludur',
    inserted: 'Kategori başarıyla eklendi',
    updated: 'Kategori güncellendi',
    deleteQuestion: 'Emin misiniz?',
    deleted: 'Kategori silindi',
  },
  showsReadError: true,
};

export function CategoryAdminPage() {
  return <SortedTypeAdminPage config={categoryPage} />;
}
