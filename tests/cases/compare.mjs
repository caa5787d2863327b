// Runs the shared case table of the operations (operations.json, its rules in `about`)
// against one backend: the local service or the hosted functions. Both runs use this one
// reading of the table, so they hold the same expectations in the same way.
//
// A backend: {
//   addUser(role)               -> the new account's id
//   insert(table, values)       -> the new row's id (values already resolved)
//   ready()                     -> optional, after the fixture and before the calls
//   call(as, fn, params)        -> { data } or { error: { code, message, status? } }
//   write(as, verb, table, values, match)
//                               -> {} or { error: { code, message } }: a direct table write,
//                                  verb insert, update or delete, `match` as column equalities
//   itemIds(orderId)            -> the order's item ids, oldest first
//   rows(table)                 -> the stored rows, typed as the API returns them
//   snapshot()                  -> every table's rows in a fixed order
// }
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

export const caseTable = JSON.parse(readFileSync(new URL('./operations.json', import.meta.url), 'utf8'));

// Replaces the placeholders ($ref, $user, $fmt, $item_ids) with values; $any stays for matching.
export async function resolve(value, env) {
    if (Array.isArray(value)) return Promise.all(value.map((v) => resolve(v, env)));
    if (value === null || typeof value !== 'object') return value;
    const bound = (name) => {
        if (!(name in env.refs)) throw new Error(`unbound name ${name}`);
        return env.refs[name];
    };
    if ('$ref' in value) return bound(value.$ref);
    if ('$user' in value) return env.users[value.$user];
    if ('$fmt' in value) return value.$fmt.replace(/\{([a-z0-9_]+)\}/g, (_, name) => bound(name));
    if ('$item_ids' in value) return env.backend.itemIds(bound(value.$item_ids));
    if ('$any' in value) return value;
    const out = {};
    for (const [k, v] of Object.entries(value)) out[k] = await resolve(v, env);
    return out;
}

async function insertRows(fixture, env) {
    for (const [table, rows] of Object.entries(fixture ?? {})) {
        for (const row of rows) {
            const { $id, ...values } = await resolve(row, env);
            const id = await env.backend.insert(table, values);
            if ($id) env.refs[$id] = id;
        }
    }
}

function normalise(value) {
    return value instanceof Date ? value.toISOString() : value;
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
            if (!Object.entries(expectedRows[i]).every(([c, v]) => matches(actualRows[j][c], v))) continue;
            used.add(j);
            if (assign(i + 1)) return true;
            used.delete(j);
        }
        return false;
    };
    return assign(0);
}

// A direct table write the table expects refused: no row changes, and an error is a 42501.
async function refusedWrite(step, env, label) {
    const before = await env.backend.snapshot();
    const { error } = await env.backend.write(step.as, step.rest, step.table,
                                              await resolve(step.values ?? null, env),
                                              await resolve(step.match ?? {}, env));
    if (error) assert.equal(error.code, '42501', `${label}: code (${error.message})`);
    assert.deepStrictEqual(await env.backend.snapshot(), before, `${label}: a refused write changed rows`);
}

// One case from an empty store: accounts, fixtures, the calls in order, then the stored rows.
export async function runCase(c, backend) {
    const env = { refs: {}, users: {}, backend };
    for (const role of caseTable.users) env.users[role] = await backend.addUser(role);
    await insertRows(caseTable.base_fixture, env);
    await insertRows(c.fixture, env);
    await backend.ready?.();

    for (const [n, step] of c.calls.entries()) {
        if (step.rest) {
            await refusedWrite(step, env, `call ${n + 1} (${step.rest} ${step.table} as ${step.as})`);
            continue;
        }
        const label = `call ${n + 1} (${step.fn} as ${step.as})`;
        const params = await resolve(step.params, env);
        if (step.error) {
            const refusal = caseTable.refusals[step.error];
            const before = await backend.snapshot();
            const { error } = await backend.call(step.as, step.fn, params);
            assert.ok(error, `${label}: not refused`);
            assert.equal(error.code, refusal.code, `${label}: code`);
            assert.equal(error.message, refusal.message, `${label}: message`);
            if (error.status !== undefined) assert.equal(error.status, refusal.status, `${label}: status`);
            assert.deepStrictEqual(await backend.snapshot(), before, `${label}: a refusal changed rows`);
            continue;
        }
        const { data, error } = await backend.call(step.as, step.fn, params);
        assert.equal(error, undefined, `${label}: refused: ${JSON.stringify(error)}`);
        if ('answer' in step) assert.deepStrictEqual(data, await resolve(step.answer, env), `${label}: answer`);
        if (step.bind) env.refs[step.bind] = data;
    }

    for (const [table, expectedRows] of Object.entries(c.expect)) {
        const rows = await backend.rows(table);
        const expected = await resolve(expectedRows, env);
        assert.equal(rows.length, expected.length, `${table}: row count`);
        assert.ok(pairs(rows, expected),
                  `${table}: stored rows differ\nstored: ${JSON.stringify(rows, null, 1)}\nexpected: ${JSON.stringify(expected)}`);
    }
}
