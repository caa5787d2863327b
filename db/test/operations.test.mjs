// The shared case table of the operations, run against the migration's functions: the
// same fixtures, calls and expected rows as the local service's run.
import { after, test } from 'node:test';
import { randomUUID } from 'node:crypto';
import { caseTable, runCase } from '../../tests/cases/compare.mjs';
import { addUser, as, call, owner, pool, reset, TABLES } from './lib.mjs';

after(() => pool.end());

function checkTable(name) {
    if (!TABLES.includes(name)) throw new Error(`unknown table ${name}`);
    return name;
}

function checkColumn(name) {
    if (!/^[a-z_]+$/.test(name)) throw new Error(`bad column ${name}`);
    return name;
}

function backend() {
    const users = {};
    return {
        async addUser(role) {
            users[role] = randomUUID();
            await addUser(users[role], `${role}@venue.test`, `Case ${role}`, role);
            return users[role];
        },
        async insert(name, values) {
            const columns = Object.keys(values).map(checkColumn);
            const params = columns.map((c) => {
                const v = values[c];
                return v !== null && typeof v === 'object' ? JSON.stringify(v) : v;
            });
            const sql = columns.length
                ? `insert into public.${checkTable(name)} (${columns.join(', ')})
                   values (${columns.map((_, i) => `$${i + 1}`).join(', ')}) returning id`
                : `insert into public.${checkTable(name)} default values returning id`;
            const [{ id }] = await owner(sql, params);
            return id;
        },
        async call(as, fn, params) {
            const who = as === 'anon' ? 'anon' : users[as];
            if (!who) throw new Error(`unknown caller ${as}`);
            try {
                return { data: await call(who, fn, params) };
            } catch (e) {
                if (!e.code) throw e;
                return { error: { code: e.code, message: e.message } };
            }
        },
        // As the API runs a table write: the caller's role and claims, one transaction.
        async write(caller, verb, name, values, match) {
            const params = [];
            const param = (v) => {
                params.push(v);
                return `$${params.length}`;
            };
            const table = `public.${checkTable(name)}`;
            const where = Object.entries(match).map(([c, v]) => `${checkColumn(c)} = ${param(v)}`).join(' and ');
            const columns = Object.keys(values ?? {}).map(checkColumn);
            const sql = verb === 'insert'
                ? `insert into ${table} (${columns.join(', ')}) values (${columns.map((c) => param(values[c])).join(', ')})`
                : verb === 'update'
                    ? `update ${table} set ${columns.map((c) => `${c} = ${param(values[c])}`).join(', ')} where ${where}`
                    : `delete from ${table} where ${where}`;
            try {
                await as(caller === 'anon' ? 'anon' : users[caller], (client) => client.query(sql, params));
                return {};
            } catch (e) {
                if (!e.code) throw e;
                return { error: { code: e.code, message: e.message } };
            }
        },
        async itemIds(orderId) {
            const rows = await owner(`select id from public.order_items where order_id = $1
                                      order by created_at, id`, [orderId]);
            return rows.map((r) => r.id);
        },
        rows: (name) => owner(`select * from public.${checkTable(name)}`),
        async snapshot() {
            const all = {};
            for (const name of TABLES) all[name] = await owner(`select * from public.${name} order by id`);
            return all;
        },
    };
}

for (const c of caseTable.cases) {
    test(c.name, async () => {
        await reset();
        await runCase(c, backend());
    });
}
