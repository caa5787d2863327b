// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { navigationEntriesFor } from './navigation-table';

const everyLabel = [
  'Dashboard',
  'POS (Adisyon)',
  'Rezervasyonlar',
  'Kasa (Ödemeler)',
  'Gün Sonu Geçmişi',
  'Müşteriler (CRM)',
  'Mutfak',
  'Bar',
  'Raporlar',
  'Alan Yönetimi',
  'Masa Yönetimi',
  'Kategori Yönetimi',
  'Ürün Yönetimi',
  'Stok Hareketleri',
  'Sistem Ayarları',
  'Denetim Günlüğü',
];

describe('navigation entries per role', () => {
  it.each<[string | null, string[]]>([
    ['admin', everyLabel],
    ['waiter', ['Dashboard', 'POS (Adisyon)', 'Rezervasyonlar', 'Raporlar']],
    [
      'cashier',
      ['Dashboard', 'POS (Adisyon)', 'Rezervasyonlar', 'Kasa (Ödemeler)', 'Gün Sonu Geçmişi', 'Müşteriler (CRM)', 'Raporlar'],
    ],
    ['kitchen', ['Mutfak']],
    ['bar', ['Bar']],
    [null, []],
    ['Admin', []],
    ['manager', []],
  ])('%s sees its entries in table order', (role, labels) => {
    expect(navigationEntriesFor(role).map((entry) => entry.label)).toEqual(labels);
  });
});
