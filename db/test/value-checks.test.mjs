// The shared table of values that make no sense, written as the API writes a REST insert:
// the row's keys as columns, read from JSON by the columns' own types.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { as, owner, pool } from './lib.mjs';
import { users, venue } from './fixture.mjs';

const { cases } = JSON.parse(readFileSync(new URL('../../tests/cases/value-checks.json', import.meta.url), 'utf8'));

before(venue);
after(() => pool.end());

function insert(table, row) {
    const columns = Object.keys(row);
    for (const name of [table, ...columns]) if (!/^[a-z_]+$/.test(name)) throw new Error(`bad name ${name}`);
    const list = columns.join(', ');
    return `insert into public.${table} (${list}) select ${list} from json_populate_record(null::public.${table}, $1)`;
}

const count = async (table) => (await owner(`select count(*)::int as n from public.${table}`))[0].n;

for (const c of cases) {
    test(c.name, async () => {
        const write = () => as(users[c.as], (client) => client.query(insert(c.table, c.row), [JSON.stringify(c.row)]));
        if (!c.code) {
            await write();
            return;
        }
        const before = await count(c.table);
        await assert.rejects(write(), (e) => e.code === c.code && e.message === c.message);
        assert.equal(await count(c.table), before);
    });
}
