// A small venue for the policy and concurrency checks: one account per staff role, one account
// without a role, two tables, a tracked and an untracked product, one customer.
import { addUser, owner, reset } from './lib.mjs';

export const users = {
    admin: '00000000-0000-4000-8000-00000000000a',
    waiter: '00000000-0000-4000-8000-00000000000b',
    cashier: '00000000-0000-4000-8000-00000000000c',
    kitchen: '00000000-0000-4000-8000-00000000000d',
    bar: '00000000-0000-4000-8000-00000000000e',
    norole: '00000000-0000-4000-8000-00000000000f',
};

export const ids = {
    area: '10000000-0000-4000-8000-000000000001',
    tables: ['20000000-0000-4000-8000-000000000001', '20000000-0000-4000-8000-000000000002',
             '20000000-0000-4000-8000-000000000003', '20000000-0000-4000-8000-000000000004'],
    category: '30000000-0000-4000-8000-000000000001',
    tea: '40000000-0000-4000-8000-000000000001',
    water: '40000000-0000-4000-8000-000000000002',
    customer: '50000000-0000-4000-8000-000000000001',
};

export async function venue() {
    await reset();
    for (const [role, id] of Object.entries(users)) {
        await addUser(id, `${role}@venue.test`, `${role} user`, role === 'norole' ? null : role);
    }
    await owner(`insert into public.areas (id, name, type, sort_order) values ($1, 'Salon', 'Restaurant', 1)`,
                [ids.area]);
    for (const [i, id] of ids.tables.entries()) {
        await owner(`insert into public.tables (id, area_id, name, capacity, type, status)
                     values ($1, $2, $3, 4, 'Table', 'Empty')`, [id, ids.area, `M${i + 1}`]);
    }
    await owner(`insert into public.categories (id, name, type, sort_order) values ($1, 'İçecek', 'Bar', 1)`,
                [ids.category]);
    await owner(`insert into public.products (id, category_id, name, price, tax_rate, department,
                                              track_stock, current_stock, unit)
                 values ($1, $3, 'Çay', 12.5, 10, 'Bar', true, 1000, 'Adet'),
                        ($2, $3, 'Su', 5, 10, 'Direct', false, 0, 'Adet')`,
                [ids.tea, ids.water, ids.category]);
    await owner(`insert into public.customers (id, full_name) values ($1, 'Deniz Kaya')`, [ids.customer]);
}
