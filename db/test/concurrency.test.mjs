// Operations racing each other on the same rows: the locks inside the functions must keep one
// open order per table, count every sold unit once and store a bill's payments once.
import { after, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { call, openTransaction, owner, pool } from './lib.mjs';
import { ids, users, venue } from './fixture.mjs';

after(() => pool.end());
beforeEach(venue);

const sale = (tableId, source) => ({
    p_table_id: tableId,
    p_source: source,
    p_customer_id: null,
    p_items: [
        { product_id: ids.tea, quantity: 2, unit_price: 12.5, notes: '' },
        { product_id: ids.water, quantity: 1, unit_price: 5, notes: '' },
    ],
});

async function settled(promises) {
    const results = await Promise.allSettled(promises);
    return {
        ok: results.filter((r) => r.status === 'fulfilled').map((r) => r.value),
        refused: results.filter((r) => r.status === 'rejected').map((r) => r.reason),
    };
}

test('16 clients sending to 4 tables leave one open order per table and count every unit once', async () => {
    const clients = 16;
    const sendsEach = 10;
    const waiters = [users.waiter, users.admin, users.cashier, users.kitchen];
    const { ok, refused } = await settled(Array.from({ length: clients }, async (_, c) => {
        for (let n = 0; n < sendsEach; n++) {
            await call(waiters[c % 4], 'send_order', sale(ids.tables[(c + n) % 4], n % 2 ? 'mobile' : 'desktop'));
        }
    }));
    assert.deepEqual(refused, []);
    assert.equal(ok.length, clients);

    const perTable = await owner(`select table_id, count(*)::int as n from public.orders
                                  where status = 'Open' group by table_id`);
    assert.equal(perTable.length, 4);
    assert.ok(perTable.every((r) => r.n === 1));
    const [stock] = await owner(`select current_stock from public.products where id = $1`, [ids.tea]);
    assert.equal(stock.current_stock, 1000 - 2 * clients * sendsEach);
    const [journal] = await owner(`select count(*)::int as n, sum(quantity) as q from public.stock_movements
                                   where product_id = $1 and type = 'Out'`, [ids.tea]);
    assert.deepEqual(journal, { n: clients * sendsEach, q: 2 * clients * sendsEach });
    const [items] = await owner(`select count(*)::int as n from public.order_items`);
    assert.equal(items.n, 2 * clients * sendsEach);
});

test('10 simultaneous closes of one bill store its payments, spend and audit row once', async () => {
    const orderId = await call(users.waiter, 'send_order',
                               { ...sale(ids.tables[0], 'desktop'), p_customer_id: ids.customer });
    const itemIds = (await owner(`select id from public.order_items where order_id = $1 order by created_at`,
                                 [orderId])).map((r) => r.id);
    const close = {
        p_order_id: orderId,
        p_discount_percent: 0,
        p_service_charge_percent: 10,
        p_payments: [{ method: 'Cash', amount: 20 }, { method: 'CreditCard', amount: 13 }],
        p_item_ids: itemIds,
    };
    const { ok, refused } = await settled(Array.from({ length: 10 }, () => call(users.cashier, 'close_order', close)));
    assert.deepEqual(ok, [orderId]);
    assert.equal(refused.length, 9);
    assert.ok(refused.every((e) => e.message === 'Adisyon açık değil'));

    const payments = await owner(`select method, amount from public.payments order by created_at`);
    assert.deepEqual(payments, [{ method: 'Cash', amount: 20 }, { method: 'CreditCard', amount: 13 }]);
    const [customer] = await owner(`select total_spent from public.customers where id = $1`, [ids.customer]);
    assert.equal(customer.total_spent, 33);
    const [audit] = await owner(`select count(*)::int as n from public.audit_logs`);
    assert.equal(audit.n, 1);
});

test('sends racing a close never add to the closed bill', async () => {
    const rounds = 5;
    for (let round = 0; round < rounds; round++) {
        const orderId = await call(users.waiter, 'send_order', sale(ids.tables[0], 'desktop'));
        const items = await owner(`select id, total_price from public.order_items where order_id = $1`, [orderId]);
        const total = items.reduce((sum, i) => sum + i.total_price, 0);
        const { ok, refused } = await settled([
            ...Array.from({ length: 8 }, () => call(users.waiter, 'send_order', sale(ids.tables[0], 'mobile'))),
            call(users.cashier, 'close_order', {
                p_order_id: orderId,
                p_discount_percent: 0,
                p_service_charge_percent: 0,
                p_payments: [{ method: 'Cash', amount: total }],
                p_item_ids: items.map((i) => i.id),
            }),
        ]);
        assert.ok(refused.length <= 1);
        assert.ok(refused.every((e) => e.message === 'Adisyon değişti, lütfen yeniden deneyin'), String(refused));
        assert.equal(ok.length + refused.length, 9);
        // The next round bills whatever stayed open.
        if (refused.length) {
            const rest = await owner(`select id, total_price from public.order_items where order_id = $1`, [orderId]);
            await call(users.cashier, 'close_order', {
                p_order_id: orderId,
                p_discount_percent: 0,
                p_service_charge_percent: 0,
                p_payments: [{ method: 'Cash', amount: rest.reduce((sum, i) => sum + i.total_price, 0) }],
                p_item_ids: rest.map((i) => i.id),
            });
        }
    }

    // Whatever the interleaving: a closed bill's total covers exactly its items, all delivered.
    const closed = await owner(`select o.total_amount, sum(i.total_price) as items,
                                       bool_and(i.status = 'Delivered') as delivered
                                from public.orders o join public.order_items i on i.order_id = o.id
                                where o.status = 'Closed' group by o.id, o.total_amount`);
    assert.ok(closed.length >= rounds);
    for (const bill of closed) {
        assert.equal(bill.total_amount, bill.items);
        assert.equal(bill.delivered, true);
    }
    const [open] = await owner(`select count(*)::int as n from public.orders where status = 'Open'`);
    assert.ok(open.n <= 1);
    const [sold] = await owner(`select count(*)::int as n from public.order_items`);
    assert.equal(sold.n, 2 * 9 * rounds);
});

test('20 simultaneous stock movements each count', async () => {
    const { refused } = await settled(Array.from({ length: 20 }, (_, n) =>
        call(users.admin, 'record_stock_movement',
             { p_product_id: ids.tea, p_type: n % 2 ? 'In' : 'Waste', p_quantity: n % 2 ? 3 : 1, p_notes: '' })));
    assert.deepEqual(refused, []);
    const [product] = await owner(`select current_stock from public.products where id = $1`, [ids.tea]);
    assert.equal(product.current_stock, 1000 + 10 * 3 - 10 * 1);
    const [journal] = await owner(`select count(*)::int as n from public.stock_movements`);
    assert.equal(journal.n, 20);
});

test('8 simultaneous day closes of one business day store one report', async () => {
    await call(users.waiter, 'send_order', sale(ids.tables[0], 'desktop'));
    const report = { business_day_start: '1970-01-01T00:00:00.000Z' };
    const closers = [users.cashier, users.admin];
    const { ok, refused } = await settled(Array.from({ length: 8 }, (_, n) =>
        call(closers[n % 2], 'close_business_day', { p_report: report })));
    assert.equal(ok.length, 1);
    assert.equal(refused.length, 7);
    assert.ok(refused.every((e) => e.message === 'Gün sonu başka bir cihazda zaten kapatıldı.'), String(refused));
    const reports = await owner(`select id from public.end_of_day_reports`);
    assert.deepEqual(reports.map((r) => r.id), ok);
    const [open] = await owner(`select count(*)::int as n from public.orders where status = 'Open'`);
    assert.equal(open.n, 0);
});

// Figures counted by a day close must be every row dated before its end: a send still in flight
// when the close begins, or one that began before it and waited for it, must not fall between
// this report and the next.
// Waits until a call of `operation` is held on a lock in the server, failing if `promise` (that
// call) settles first or if it is not seen waiting within 10 s.
async function heldOnLock(promise, operation, message) {
    let settled = false;
    promise.then(() => (settled = true), () => (settled = true));
    const deadline = Date.now() + 10000;
    for (;;) {
        assert.equal(settled, false, message);
        const [held] = await owner(`select count(*)::int as n from pg_stat_activity
                                    where wait_event_type = 'Lock' and query like $1`, [`%public.${operation}(%`]);
        if (held.n > 0) return;
        assert.ok(Date.now() < deadline, `${message}: it was not seen waiting on a lock within 10 s`);
    }
}
const newDay = { p_report: { business_day_start: '1970-01-01T00:00:00.000Z' } };

test('a day close waits for a send in flight and counts it', async () => {
    const send = await openTransaction(users.waiter);
    await send.call('send_order', sale(ids.tables[0], 'desktop'));
    const close = call(users.cashier, 'close_business_day', newDay);
    await heldOnLock(close, 'close_business_day', 'the close did not wait for the send');
    await send.commit();
    const reportId = await close;
    const [report] = await owner(`select order_count, open_order_count from public.end_of_day_reports where id = $1`,
                                 [reportId]);
    assert.deepEqual(report, { order_count: 1, open_order_count: 1 });
});

test('a send that waits for a day close is dated in the next business day', async () => {
    await call(users.waiter, 'send_order', sale(ids.tables[0], 'desktop'));
    // The send's transaction begins before the close, and its call waits on the close.
    const send = await openTransaction(users.waiter);
    const close = await openTransaction(users.cashier);
    const reportId = await close.call('close_business_day', newDay);
    const sent = send.call('send_order', sale(ids.tables[0], 'desktop'));
    await heldOnLock(sent, 'send_order', 'the send did not wait for the close');
    await close.commit();
    const orderId = await sent;
    await send.commit();
    const [row] = await owner(`select o.created_at >= r.business_day_end as next_day,
                                      (select bool_and(i.created_at >= r.business_day_end) from public.order_items i
                                       where i.order_id = o.id) as items_next_day
                               from public.orders o, public.end_of_day_reports r
                               where o.id = $1 and r.id = $2`, [orderId, reportId]);
    assert.deepEqual(row, { next_day: true, items_next_day: true });
});
