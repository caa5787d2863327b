// The shared case table of the three operations, run against the migration's functions: the
// same fixtures, calls and expected rows as the local service's run.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { addUser, call, owner, pool, reset, TABLES } from './lib.mjs';

const table = JSON.parse(readFileSync(new URL('../../tests/cases/operations.json', import.meta.url), 'utf8'));

after(() => pool.end());

function checkTable(name) {
    if (!TABLES.includes(name)) throw new Error(`unknown table ${name}`);
    return name;
}

function checkColumn(name) {
    if (!/^[a-z_]+$/.test(name)) throw new Error(`bad column ${name}`);
    return name;
}

// Replaces the case table's placeholders ($ref, $user, $fmt, $item_ids) with values.
async function resolve(value, env) {
    if (Array.isArray(value)) return Promise.all(value.map((v) => resolve(v, env)));
    if (value === null || typeof value !== 'object') return value;
    if ('$ref' in value) {
        if (!(value.$ref in env.refs)) throw new Error(`unbound name ${value.$ref}`);
        return env.refs[value.$ref];
    }
    if ('$user' in value) return env.users[value.$user];
    if ('$fmt' in value) {
        return value.$fmt.replace(/\{([a-z0-9_]+)\}/g, (_, name) => {
            if (!(name in env.refs)) throw new Error(`unbound name ${name}`);
            return env.refs[name];
        });
    }
    if ('$item_ids' in value) {
        const rows = await owner(`select id from public.order_items where order_id = $1
                                  order by created_at, id`, [env.refs[value.$item_ids]]);
        return rows.map((r) => r.id);
    }
    if ('$any' in value) return value;
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = await resolve(v, env);
    return out;
}

async function insertRows(fixture, env) {
    for (const [name, rows] of Object.entries(fixture ?? {})) {
        checkTable(name);
        for (const row of rows) {
            const { $id, ...values } = await resolve(row, env);
            const columns = Object.keys(values).map(checkColumn);
            const params = columns.map((c) => {
                const v = values[c];
                return v !== null && typeof v === 'object' ? JSON.stringify(v) : v;
            });
            const sql = columns.length
                ? `insert into public.${name} (${columns.join(', ')})
                   values (${columns.map((_, i) => `$${i + 1}`).join(', ')}) returning id`
                : `insert into public.${name} default values returning id`;
            const [{ id }] = await owner(sql, params);
            if ($id) env.refs[$id] = id;
        }
    }
}

function normalise(value) {
    if (value instanceof Date) return value.toISOString();
    return value;
}

function matches(actual, expected) {
    if (expected !== null && typeof expected === 'object' && '$any' in expected) return true;
    try {
        assert.deepStrictEqual(normalise(actual), expected);
        return true;
    } catch {
        return false;
    }
}

// Multiset comparison on the listed columns: every expected row pairs with its own stored row.
function pairs(actualRows, expectedRows) {
    const used = new Set();
    const assign = (i) => {
        if (i === expectedRows.length) return true;
        for (let j = 0; j < actualRows.length; j++) {
            if (used.has(j)) continue;
            const ok = Object.entries(expectedRows[i]).every(([c, v]) => matches(actualRows[j][c], v));
            if (!ok) continue;
            used.add(j);
            if (assign(i + 1)) return true;
            used.delete(j);
        }
        return false;
    };
    return assign(0);
}

async function snapshot() {
    const all = {};
    for (const name of TABLES) all[name] = await owner(`select * from public.${name} order by id`);
    return all;
}

for (const c of table.cases) {
    test(c.name, async () => {
        await reset();
        const env = { refs: {}, users: {} };
        for (const role of table.users) {
            env.users[role] = randomUUID();
            await addUser(env.users[role], `${role}@venue.test`, `${role} user`, role);
        }
        await insertRows(table.base_fixture, env);
        await insertRows(c.fixture, env);

        for (const [n, step] of c.calls.entries()) {
            const label = `call ${n + 1} (${step.fn} as ${step.as})`;
            const who = step.as === 'anon' ? 'anon' : env.users[step.as];
            assert.ok(who, `${label}: unknown caller`);
            const params = await resolve(step.params, env);
            if (step.error) {
                const refusal = table.refusals[step.error];
                const before = await snapshot();
                await assert.rejects(call(who, step.fn, params), (e) => {
                    assert.equal(e.code, refusal.code, `${label}: code`);
                    assert.equal(e.message, refusal.message, `${label}: message`);
                    return true;
                });
                assert.deepStrictEqual(await snapshot(), before, `${label}: a refusal changed rows`);
                continue;
            }
            const answer = await call(who, step.fn, params);
            if ('answer' in step) assert.deepStrictEqual(answer, await resolve(step.answer, env), `${label}: answer`);
            if (step.bind) env.refs[step.bind] = answer;
        }

        for (const [name, expectedRows] of Object.entries(c.expect)) {
            const rows = await owner(`select * from public.${checkTable(name)}`);
            const expected = await resolve(expectedRows, env);
            assert.equal(rows.length, expected.length, `${name}: row count`);
            assert.ok(pairs(rows, expected),
                      `${name}: stored rows differ\nstored: ${JSON.stringify(rows, null, 1)}\nexpected: ${JSON.stringify(expected)}`);
        }
    });
}
