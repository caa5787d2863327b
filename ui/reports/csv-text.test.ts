// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { csvField, endOfDayCsv, endOfDayFileName, numberText, reportCsv, reportFileName, type EndOfDayCsvRow } from './csv-text';

describe('numbers in the files', () => {
  it.each<[number | null, string]>([
    [30, '30'],
    [12.5, '12.5'],
    [1500, '1500'],
    [0.1 + 0.2, '0.30000000000000004'],
    [-0, '0'],
    [0, '0'],
    [null, ''],
  ])('%s is written %j', (value, text) => {
    expect(numberText(value)).toBe(text);
  });
});

describe('fields', () => {
  it.each([
    ['Adana Kebap', 'Adana Kebap'],
    ['Su, 0.5 L', '"Su, 0.5 L"'],
    ['12" Pizza', '"12"" Pizza"'],
    ['iki\nsatır', '"iki\nsatır"'],
  ])('%j is written %j', (text, field) => {
    expect(csvField(text)).toBe(field);
  });
});

describe('the sales report', () => {
  it('with no product sold is exactly the first six lines', () => {
    expect(reportCsv({ revenue: 0, discount: 0, products: [] })).toBe(
      'Rapor Türü,Değer\nToplam Ciro,0\nToplam İndirim,0\n\nÜrün Satışları\nÜrün,Adet,Tutar\n',
    );
  });

  it('writes one line per product, unrounded, quoting only a name with a comma', () => {
    const text = reportCsv({
      revenue: 1500,
      discount: 12.5,
      products: [
        { name: 'Su, 0.5 L', quantity: 3, total: 30 },
        { name: 'Çay', quantity: 2, total: 0.1 + 0.2 },
      ],
    });
    expect(text).toBe(
      'Rapor Türü,Değer\nToplam Ciro,1500\nToplam İndirim,12.5\n\nÜrün Satışları\nÜrün,Adet,Tutar\n' +
        '"Su, 0.5 L",3,30\nÇay,2,0.30000000000000004\n',
    );
  });
});

describe('the day-end history', () => {
  const at = (y: number, m: number, d: number, h: number, min: number) => new Date(y, m - 1, d, h, min).toISOString();
  const report = (over: Partial<EndOfDayCsvRow>): EndOfDayCsvRow => ({
    report_date: at(2026, 12, 14, 2, 5),
    business_day_start: at(2026, 12, 13, 9, 0),
    business_day_end: at(2026, 12, 14, 2, 5),
    total_revenue: 1500,
    cash_total: 1000,
    card_total: 487.5,
    transfer_total: 12.5,
    closed_order_count: 12,
    closerName: 'Ayşe Kaya',
    ...over,
  });

  it('with two reports has three lines and ends with the older report closer name', () => {
    const text = endOfDayCsv([
      report({}),
      report({
        report_date: at(2026, 12, 13, 9, 0),
        business_day_start: '1970-01-01T00:00:00.000Z',
        business_day_end: at(2026, 12, 13, 9, 0),
        total_revenue: 30,
        cash_total: 30,
        card_total: 0,
        transfer_total: 0,
        closed_order_count: 1,
        closerName: 'Bilinmiyor',
      }),
    ]);
    const epochClock = new Date('1970-01-01T00:00:00.000Z');
    const hhmm = `${String(epochClock.getHours()).padStart(2, '0')}:${String(epochClock.getMinutes()).padStart(2, '0')}`;
    expect(text).toBe(
      'Tarih,Başlangıç,Bitiş,Ciro,Nakit,Kredi Kartı,Havale,Kapanan Adisyon,Kapatan Personel\n' +
        '14.12.2026,09:00,02:05,1500,1000,487.5,12.5,12,Ayşe Kaya\n' +
        `13.12.2026,${hhmm},09:00,30,30,0,0,1,Bilinmiyor`,
    );
  });

  it('writes empty fields for empty values and quotes a name with a comma', () => {
    const line = endOfDayCsv([report({ total_revenue: null, closerName: 'Kaya, Ayşe' })]).split('\n')[1];
    expect(line).toBe('14.12.2026,09:00,02:05,,1000,487.5,12.5,12,"Kaya, Ayşe"');
  });
});

describe('file names', () => {
  it('carry the local date of the export', () => {
    const now = new Date(2026, 0, 5, 23, 59);
    expect(reportFileName(now)).toBe('rapor_20260105.csv');
    expect(endOfDayFileName(now)).toBe('Gun_Sonu_Raporlari_2026-01-05.csv');
  });
});
