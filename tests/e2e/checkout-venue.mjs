// Rows for the cashier tests, made through the service's own REST and operations as staff
// would make them: a table of its own, products at round prices, a customer, and orders sent.
import { readFileSync } from 'node:fs';

/** The demo accounts of a data folder's accounts file, by role. */
export function readAccounts(file) {
  return Object.fromEntries(
    readFileSync(file, 'utf8')
      .split('\n')
      .filter((line) => line.trim() !== '' && !line.startsWith('#'))
      .map((line) => {
        const [role, email, password] = line.trim().split(/\s+/);
        return [role, { email, password }];
      }),
  );
}

/** A signed-in staff member's calls: `rest(method, path, body)` and `rpc(name, params)`. */
export async function staff(baseUrl, { email, password }) {
  const signIn = await fetch(`${baseUrl}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  const session = await signIn.json();
  if (!signIn.ok) throw new Error(`sign-in of ${email}: ${JSON.stringify(session)}`);
  const call = async (method, path, body) => {
    const response = await fetch(`${baseUrl}${path}`, {
      method,
      headers: {
        Authorization: `Bearer ${session.access_token}`,
        'Content-Type': 'application/json',
        Prefer: 'return=representation',
      },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    const answer = text === '' ? null : JSON.parse(text);
    return { ok: response.ok, status: response.status, answer };
  };
  const rest = async (method, path, body) => {
    const { ok, status, answer } = await call(method, `/rest/v1/${path}`, body);
    if (!ok) throw new Error(`${method} ${path}: ${status} ${JSON.stringify(answer)}`);
    return answer;
  };
  return {
    userId: session.user.id,
    rest,
    rpc: (name, params) => call('POST', `/rest/v1/rpc/${name}`, params),
  };
}

/**
 * An area with `tables` tables named after `label`, a kitchen product at 60 and a bar product
 * at 39 (so one of each makes a bill of 99), and a customer; made by the administrator.
 */
export async function makeVenue(admin, label, tables = 1) {
  const [area] = await admin.rest('POST', 'areas', { name: `${label} Alanı`, type: 'Restaurant', sort_order: 90 });
  const [category] = await admin.rest('POST', 'categories', { name: `${label} Menü`, type: 'General', sort_order: 90 });
  const tableIds = [];
  for (let i = 1; i <= tables; i += 1) {
    const [table] = await admin.rest('POST', 'tables', {
      area_id: area.id,
      name: `${label} ${i}`,
      capacity: 4,
      type: 'Table',
      status: 'Empty',
    });
    tableIds.push(table.id);
  }
  const product = async (name, price, department) =>
    (
      await admin.rest('POST', 'products', {
        category_id: category.id,
        name,
        description: '',
        price,
        tax_rate: 10,
        department,
        track_stock: false,
        current_stock: 0,
        unit: 'Adet',
      })
    )[0].id;
  const [customer] = await admin.rest('POST', 'customers', {
    full_name: `${label} Müşteri`,
    phone: '',
    email: '',
    notes: '',
    tag: '',
  });
  return {
    areaName: area.name,
    tableIds,
    kitchenProduct: await product(`${label} Yemek`, 60, 'Kitchen'),
    barProduct: await product(`${label} İçecek`, 39, 'Bar'),
    customerId: customer.id,
  };
}

/** Sends one of each product to a table as a waiter would; answers the order's id. */
export async function sendBill(waiter, venue, tableId, customerId = null) {
  const { ok, answer } = await waiter.rpc('send_order', {
    p_table_id: tableId,
    p_source: 'desktop',
    p_customer_id: customerId,
    p_items: [
      { product_id: venue.kitchenProduct, quantity: 1, unit_price: 60, notes: '' },
      { product_id: venue.barProduct, quantity: 1, unit_price: 39, notes: '' },
    ],
  });
  if (!ok) throw new Error(`send_order: ${JSON.stringify(answer)}`);
  return answer;
}

/** Closes an order paid in full in cash through the close operation, as the checkout does. */
export async function closeInCash(cashier, orderId, amount) {
  const items = await cashier.rest('GET', `order_items?select=id&order_id=eq.${orderId}`);
  const { ok, answer } = await cashier.rpc('close_order', {
    p_order_id: orderId,
    p_discount_percent: 0,
    p_service_charge_percent: 0,
    p_payments: [{ method: 'Cash', amount }],
    p_item_ids: items.map((item) => item.id),
  });
  if (!ok) throw new Error(`close_order: ${JSON.stringify(answer)}`);
}
