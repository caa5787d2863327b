import { describe, expect, it } from 'vitest';
import type { CustomerRecord } from '../data/records';
import { checkCustomer, customerFields, customerPayload, EmptyCustomerFields } from './customer-fields';

const stored: CustomerRecord = {
  id: 'c1',
  full_name: ' Ayşe Kaya ',
  phone: null as unknown as string,
  email: 'ayse@example.com',
  notes: 'Fıstık alerjisi',
  tag: 'VIP',
  total_spent: 1250.5,
  created_at: '2026-06-01T10:00:00Z',
};

describe('customer form', () => {
  it('copies a row into the form and saves exactly the five columns, empty texts for empty fields', () => {
    const fields = { ...customerFields(stored), phone: '' };
    expect(fields).toEqual({ fullName: ' Ayşe Kaya ', phone: '', email: 'ayse@example.com', tag: 'VIP', notes: 'Fıstık alerjisi' });
    expect(customerPayload(fields)).toEqual({
      full_name: ' Ayşe Kaya ',
      phone: '',
      email: 'ayse@example.com',
      notes: 'Fıstık alerjisi',
      tag: 'VIP',
    });
    expect(customerPayload(EmptyCustomerFields)).toEqual({ full_name: '', phone: '', email: '', notes: '', tag: '' });
  });

  it.each([
    ['   ', 'Müşteri adı zorunludur'],
    ['', 'Müşteri adı zorunludur'],
    [' Ali ', null],
  ])('the name %j checks as %j', (fullName, problem) => {
    expect(checkCustomer({ ...EmptyCustomerFields, fullName })).toBe(problem);
  });
});
