// Row-level access as the API roles see it: the anonymous key reaches nothing, each staff role
// reads and writes what its screens need, nobody writes profiles or roles, and an account
// without a role sees only its own profile.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { as, call, owner, pool } from './lib.mjs';
import { ids, users } from './fixture.mjs';
import { venue } from './fixture.mjs';

const refused = { error: /^(42501)$/ };

// who, statement, expected: { rows: n } for the number of rows returned or affected, or
// { error } for a refusal by its SQLSTATE.
const cases = [
    ['anon reads no table', 'anon', 'select * from public.tables', refused],
    ['anon reads no product', 'anon', 'select * from public.products', refused],
    ['anon reads no profile', 'anon', 'select * from public.profiles', refused],
    ['anon inserts no order', 'anon', `insert into public.orders (table_id) values ('${ids.tables[0]}')`, refused],
    ['waiter reads the tables', 'waiter', 'select * from public.tables', { rows: 4 }],
    ['waiter reads every profile for the waiter names', 'waiter', 'select * from public.profiles', { rows: 6 }],
    ['waiter may not add an area', 'waiter', `insert into public.areas (name, type, sort_order) values ('Teras', 'Pool', 2)`, refused],
    ['waiter changes no price', 'waiter', `update public.products set price = 1`, { rows: 0 }],
    ['waiter may ask for the bill', 'waiter', `update public.tables set status = 'WaitingForBill' where id = '${ids.tables[0]}'`, { rows: 1 }],
    ['waiter may not rename a table', 'waiter', `update public.tables set name = 'X' where id = '${ids.tables[0]}'`, refused],
    ['waiter opens no order outside the operation', 'waiter', `insert into public.orders (table_id, status) values ('${ids.tables[0]}', 'Open')`, refused],
    ['waiter reads no stock journal', 'waiter', 'select * from public.stock_movements', { rows: 0 }],
    ['waiter reads no settings', 'waiter', 'select * from public.settings', { rows: 0 }],
    ['waiter books a reservation', 'waiter', `insert into public.reservations (customer_name, date, time, party_size) values ('Ada', '2026-12-31', '19:00', 2)`, { rows: 1 }],
    ['kitchen may move an item on', 'kitchen', `update public.order_items set status = 'Preparing'`, { rows: 1 }],
    ['kitchen may not change a quantity', 'kitchen', `update public.order_items set quantity = 9`, refused],
    ['kitchen reads no reservation', 'kitchen', 'select * from public.reservations', { rows: 0 }],
    ['kitchen deletes no item', 'kitchen', 'delete from public.order_items', { rows: 0 }],
    ['cashier edits a customer', 'cashier', `update public.customers set phone = '555' where id = '${ids.customer}'`, { rows: 1 }],
    ['cashier may not set a spend', 'cashier', `update public.customers set total_spent = 1000`, refused],
    ['cashier closes no order outside the operations', 'cashier', `update public.orders set status = 'Closed'`, { rows: 0 }],
    ['admin closes no order outside the operations', 'admin', `update public.orders set status = 'Closed'`, { rows: 0 }],
    ['cashier changes no total', 'cashier', `update public.orders set total_amount = 1`, { rows: 0 }],
    ['cashier writes no day-end report, even as itself', 'cashier', `insert into public.end_of_day_reports (business_day_start, business_day_end, total_revenue, cash_total, card_total, transfer_total) values ('1970-01-01T00:00:00.000Z', '2099-01-01T00:00:00.000Z', 0, 0, 0, 0)`, refused],
    ['admin writes no day-end report', 'admin', `insert into public.end_of_day_reports (business_day_start, business_day_end, total_revenue, cash_total, card_total, transfer_total) values ('1970-01-01T00:00:00.000Z', now(), 0, 0, 0, 0)`, refused],
    ['cashier writes no report in another name', 'cashier', `insert into public.end_of_day_reports (business_day_end, total_revenue, cash_total, card_total, transfer_total, closed_by) values (now(), 0, 0, 0, 0, '${users.admin}')`, refused],
    ['admin stores no infinite price', 'admin', `update public.products set price = 'Infinity'`, { error: /^22003$/ }],
    ['admin stores no price that is not a number', 'admin', `insert into public.products (name, price, tax_rate) values ('X', 'NaN', 10)`, { error: /^22003$/ }],
    ['cashier writes no infinite report total', 'cashier', `insert into public.end_of_day_reports (business_day_end, total_revenue, cash_total, card_total, transfer_total) values (now(), '-Infinity', 0, 0, 0)`, { error: /^22003$/ }],
    ['cashier adds no product', 'cashier', `insert into public.products (name, price, tax_rate) values ('X', 1, 10)`, refused],
    ['admin adds a product', 'admin', `insert into public.products (name, price, tax_rate, department) values ('Kahve', 40, 10, 'Bar')`, { rows: 1 }],
    ['admin soft-deletes a table', 'admin', `update public.tables set is_active = false where id = '${ids.tables[3]}'`, { rows: 1 }],
    ['admin reads the audit log', 'admin', 'select * from public.audit_logs', { rows: 0 }],
    ['admin writes no profile', 'admin', `update public.profiles set full_name = 'X'`, refused],
    ['admin adds no role', 'admin', `insert into public.roles (name) values ('bar')`, refused],
    ['admin moves no payment', 'admin', `insert into public.payments (order_id, amount, method) select id, 1, 'Cash' from public.orders`, refused],
    ['no role: only its own profile', 'norole', 'select * from public.profiles', { rows: 1 }],
    ['no role: reads the role names only', 'norole', 'select * from public.roles', { rows: 5 }],
    ['no role: no tables', 'norole', 'select * from public.tables', { rows: 0 }],
    ['no role: no status change', 'norole', `update public.tables set status = 'Empty'`, { rows: 0 }],
    ['waiter sees its own role only through the link', 'waiter', `select r.name from public.profiles p join public.roles r on r.id = p.role_id where p.id = '${users.waiter}'`, { rows: 1 }],
    ['anyone reads the logo bucket', 'anon', `select * from storage.objects where bucket_id = 'logos'`, { rows: 1 }],
    ['admin uploads a logo', 'admin', `insert into storage.objects (bucket_id, name) values ('logos', 'logo-0.5.png')`, { rows: 1 }],
    ['admin uploads no duplicate', 'admin', `insert into storage.objects (bucket_id, name) values ('logos', 'logo-0.1.png')`, { error: /^23505$/ }],
    ['admin uploads no page', 'admin', `insert into storage.objects (bucket_id, name) values ('logos', 'logo.html')`, refused],
    ['admin names no other folder', 'admin', `insert into storage.objects (bucket_id, name) values ('logos', '../x.png')`, refused],
    ['admin names no sub-folder', 'admin', `insert into storage.objects (bucket_id, name) values ('logos', 'a/b.png')`, refused],
    ['admin replaces no logo', 'admin', `update storage.objects set name = 'logo-2.png'`, { rows: 0 }],
    ['cashier uploads no logo', 'cashier', `insert into storage.objects (bucket_id, name) values ('logos', 'logo-3.png')`, refused],
    ['anon uploads no logo', 'anon', `insert into storage.objects (bucket_id, name) values ('logos', 'logo-4.png')`, refused],
];

before(async () => {
    await venue();
    await call(users.waiter, 'send_order', {
        p_table_id: ids.tables[0],
        p_items: [{ product_id: ids.tea, quantity: 1, unit_price: 12.5, notes: '' }],
        p_customer_id: ids.customer,
        p_source: 'desktop',
    });
    await owner(`insert into storage.objects (bucket_id, name) values ('logos', 'logo-0.1.png')`);
});

after(() => pool.end());

for (const [name, who, sql, expected] of cases) {
    test(name, async () => {
        const run = as(users[who] ?? who, async (client) => {
            const result = await client.query(sql);
            return result.rowCount;
        });
        if (expected.error) {
            await assert.rejects(run, (e) => expected.error.test(e.code));
        } else {
            assert.equal(await run, expected.rows);
        }
    });
}

test('operations refuse roles outside their screens', async () => {
    const refusals = [
        ['anon', 'record_stock_movement', { p_product_id: ids.tea, p_type: 'In', p_quantity: 1, p_notes: '' }],
        ['waiter', 'record_stock_movement', { p_product_id: ids.tea, p_type: 'In', p_quantity: 1, p_notes: '' }],
        ['kitchen', 'close_order', { p_order_id: ids.tea, p_discount_percent: 0, p_service_charge_percent: 0, p_payments: [], p_item_ids: [] }],
        ['norole', 'send_order', { p_table_id: ids.tables[1], p_items: [{ product_id: ids.water, quantity: 1, unit_price: 5, notes: '' }], p_customer_id: null, p_source: 'desktop' }],
        ['anon', 'send_order', { p_table_id: ids.tables[1], p_items: [{ product_id: ids.water, quantity: 1, unit_price: 5, notes: '' }], p_customer_id: null, p_source: 'desktop' }],
    ];
    for (const [who, name, args] of refusals) {
        await assert.rejects(call(users[who] ?? who, name, args), (e) => e.code === '42501', `${who} ${name}`);
    }
    const [{ count }] = await owner(`select count(*)::int as count from public.orders where table_id = $1`, [ids.tables[1]]);
    assert.equal(count, 0);
});

test('the five tables are published for row changes', async () => {
    const rows = await owner(`select tablename from pg_publication_tables
                              where pubname = 'supabase_realtime' order by tablename`);
    assert.deepEqual(rows.map((r) => r.tablename), ['order_items', 'orders', 'payments', 'products', 'tables']);
});

test('the logo bucket is public, images only, with a size limit', async () => {
    const [bucket] = await owner(`select public, file_size_limit, allowed_mime_types from storage.buckets where id = 'logos'`);
    assert.equal(bucket.public, true);
    assert.ok(bucket.file_size_limit > 0);
    assert.ok(bucket.allowed_mime_types.every((t) => t.startsWith('image/')));
});

test('the only day-end report is the day close\'s, in the name of the user who closed the day', async () => {
    await owner(`update public.tables set status = 'Empty'`);
    await call(users.cashier, 'close_business_day', { p_report: { business_day_start: '1970-01-01T00:00:00.000Z' } });
    const rows = await owner(`select closed_by from public.end_of_day_reports`);
    assert.deepEqual(rows, [{ closed_by: users.cashier }]);
});
