// Malformed requests to the operations are refused with the screens' texts, never with a
// database error, and write nothing.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { call, owner, pool } from './lib.mjs';
import { ids, users, venue } from './fixture.mjs';

after(() => pool.end());
before(venue);

const line = (over) => ({ product_id: ids.tea, quantity: 1, unit_price: 12.5, notes: '', ...over });
const send = (over) => ({ p_table_id: ids.tables[0], p_source: 'desktop', p_customer_id: null, p_items: [line()], ...over });
const close = (over) => ({ p_order_id: ids.tables[0], p_discount_percent: 0, p_service_charge_percent: 0,
                           p_payments: [], p_item_ids: [], ...over });
const move = (over) => ({ p_product_id: ids.tea, p_type: 'In', p_quantity: 1, p_notes: '', ...over });

// A text value for a JSON parameter is sent as it is: JSON text, as on the wire.
const cases = [
    ['a quantity given as text', 'send_order', send({ p_items: [line({ quantity: 'abc' })] }), 'Geçerli bir miktar girin'],
    ['a quantity beyond any cart', 'send_order', send({ p_items: [line({ quantity: 1e7 })] }), 'Geçerli bir miktar girin'],
    ['a line that is no object', 'send_order', send({ p_items: [5] }), 'Geçerli bir miktar girin'],
    ['a missing unit price', 'send_order', send({ p_items: [line({ unit_price: null })] }), 'Geçerli bir tutar girin.'],
    ['a negative unit price', 'send_order', send({ p_items: [line({ unit_price: -1 })] }), 'Geçerli bir tutar girin.'],
    ['an empty product id', 'send_order', send({ p_items: [line({ product_id: '' })] }), 'Geçersiz istek'],
    ['an empty table id', 'send_order', send({ p_table_id: '' }), 'Geçersiz istek'],
    ['a table id that is no id', 'send_order', send({ p_table_id: 'masa-1' }), 'Masa bulunamadı'],
    ['an unknown customer', 'send_order', send({ p_customer_id: ids.tea }), 'Müşteri bulunamadı'],
    ['a cart that is no list', 'send_order', send({ p_items: { a: 1 } }), 'Sepet boş'],
    ['an amount too large for a number', 'close_order', close({ p_payments: '[{"method": "Cash", "amount": 1e400}]' }), 'value out of range', '22003'],
    ['a report total too large for a number, though it is not read', 'close_business_day',
     { p_report: `{"business_day_start": "1970-01-01T00:00:00Z", "top_products": [{"name": "Su", "qty": 1e400}]}` }, 'value out of range', '22003'],
    ['an amount given as text', 'close_order', close({ p_payments: [{ method: 'Cash', amount: '10' }] }), 'Geçerli bir tutar girin.'],
    ['a payment that is no object', 'close_order', close({ p_payments: [10] }), 'Geçerli bir tutar girin.'],
    ['a negative service charge', 'close_order', close({ p_service_charge_percent: -5 }), 'Geçersiz yüzde'],
    ['billed ids that are no list', 'close_order', close({ p_item_ids: '"all"' }), 'Adisyon değişti, lütfen yeniden deneyin'],
    ['an empty order id', 'close_order', close({ p_order_id: '' }), 'Geçersiz istek'],
    ['an empty product id', 'record_stock_movement', move({ p_product_id: '' }), 'Geçersiz istek'],
    ['a product id that is no id', 'record_stock_movement', move({ p_product_id: 'çay' }), 'Ürün bulunamadı'],
];

for (const [name, fn, params, message, code = 'P0001'] of cases) {
    test(`${fn} refuses ${name}`, async () => {
        const who = fn === 'send_order' ? users.waiter : users.admin;
        await assert.rejects(call(who, fn, params), (e) => e.code === code && e.message === message);
    });
}

test('refused requests wrote nothing', async () => {
    const [counts] = await owner(`select (select count(*) from public.orders)::int as orders,
                                         (select count(*) from public.stock_movements)::int as movements,
                                         (select current_stock from public.products where id = $1) as stock`,
                                 [ids.tea]);
    assert.deepEqual(counts, { orders: 0, movements: 0, stock: 1000 });
});
