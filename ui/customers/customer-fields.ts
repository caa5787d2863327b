import type { CustomerRecord } from '../data/records';

/** The register's form, each field as the text of its input. */
export interface CustomerFields {
  fullName: string;
  phone: string;
  email: string;
  tag: string;
  notes: string;
}

export const EmptyCustomerFields: CustomerFields = { fullName: '', phone: '', email: '', tag: '', notes: '' };

export function customerFields(row: CustomerRecord): CustomerFields {
  return {
    fullName: row.full_name,
    phone: row.phone ?? '',
    email: row.email ?? '',
    tag: row.tag ?? '',
    notes: row.notes ?? '',
  };
}

/** All five columns on every save; empty fields are written as empty texts, never null. */
export function customerPayload(fields: CustomerFields) {
  return {
    full_name: fields.fullName,
    phone: fields.phone,
    email: fields.email,
    notes: fields.notes,
    tag: fields.tag,
  };
}

export type CustomerPayload = ReturnType<typeof customerPayload>;

/** The name is stored as typed, but blanks alone do not make one. */
export function checkCustomer(fields: CustomerFields): string | null {
  return fields.fullName.trim() === '' ? 'Müşteri adı zorunludur' : null;
}
