// The two CSV files: the sales report and the day-end history. Fields are written as they stand,
// except that one holding a comma, a double quote or a line break is quoted, so that a name with
// a comma cannot shift the columns.
import { format } from 'date-fns';
import type { ProductSalesTotal } from './report-figures';

/** A number as the shortest decimal text that reads back as the same value; empty for none. */
export function numberText(value: number | null | undefined): string {
  return typeof value === 'number' ? String(value) : '';
}

export function csvField(text: string): string {
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}

function csvLine(fields: string[]): string {
  return fields.map(csvField).join(',');
}

export interface ReportCsvInput {
  revenue: number;
  discount: number;
  products: readonly ProductSalesTotal[];
}

/** Every line ends with a line feed, the last one included. */
export function reportCsv({ revenue, discount, products }: ReportCsvInput): string {
  const lines = [
    'Rapor Türü,Değer',
    `Toplam Ciro,${numberText(revenue)}`,
    `Toplam İndirim,${numberText(discount)}`,
    '',
    'Ürün Satışları',
    'Ürün,Adet,Tutar',
    ...products.map((p) => csvLine([p.name, numberText(p.quantity), numberText(p.total)])),
  ];
  return lines.map((line) => `${line}\n`).join('');
}

/** The columns of one day-end report row that the history writes. */
export interface EndOfDayCsvRow {
  report_date: string | null;
  business_day_start: string | null;
  business_day_end: string | null;
  total_revenue: number | null;
  cash_total: number | null;
  card_total: number | null;
  transfer_total: number | null;
  closed_order_count: number | null;
  closerName: string;
}

const endOfDayHeader = [
  'Tarih',
  'Başlangıç',
  'Bitiş',
  'Ciro',
  'Nakit',
  'Kredi Kartı',
  'Havale',
  'Kapanan Adisyon',
  'Kapatan Personel',
];

/** A stored time in local time with the pattern; empty for none. */
function localText(value: string | null, pattern: string): string {
  return value ? format(new Date(value), pattern) : '';
}

/** Lines separated by a line feed, none after the last. */
export function endOfDayCsv(rows: readonly EndOfDayCsvRow[]): string {
  const lines = rows.map((row) =>
    csvLine([
      localText(row.report_date, 'dd.MM.yyyy'),
      localText(row.business_day_start, 'HH:mm'),
      localText(row.business_day_end, 'HH:mm'),
      numberText(row.total_revenue),
      numberText(row.cash_total),
      numberText(row.card_total),
      numberText(row.transfer_total),
      numberText(row.closed_order_count),
      row.closerName,
    ]),
  );
  return [endOfDayHeader.join(','), ...lines].join('\n');
}

/** The suggested names carry the local date of the export, never the period's. */
export function reportFileName(now: Date): string {
  return `rapor_${format(now, 'yyyyMMdd')}.csv`;
}

export function endOfDayFileName(now: Date): string {
  return `Gun_Sonu_Raporlari_${format(now, 'yyyy-MM-dd')}.csv`;
}
