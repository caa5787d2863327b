// Connections to the throwaway server and calls made as a given signed-in user, the way the
// hosted service's API gateway makes them: the API role plus the JWT claims as settings.
import pg from 'pg';

export const pool = new pg.Pool({ max: 24 });

const ROLE_OF_CALLER = { anon: 'anon' };

// Begins a transaction as `who` on a client of its own; the caller commits and releases it.
async function begin(who, client) {
    await client.query('begin');
    const apiRole = ROLE_OF_CALLER[who] ?? 'authenticated';
    const claims = apiRole === 'anon' ? { role: 'anon' } : { sub: who, role: 'authenticated' };
    await client.query(`select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)`,
                       [apiRole, JSON.stringify(claims)]);
}

// Runs fn(client) in one transaction as `who`: a user id, or 'anon' for the public key.
export async function as(who, fn) {
    const client = await pool.connect();
    try {
        await begin(who, client);
        const result = await fn(client);
        await client.query('commit');
        return result;
    } catch (error) {
        await client.query('rollback').catch(() => {});
        throw error;
    } finally {
        client.release();
    }
}

// Runs an operation with named JSON arguments on a client, as POST /rest/v1/rpc/<name> does.
async function callOn(client, name, args) {
    if (!/^[a-z_]+$/.test(name)) throw new Error(`bad operation name ${name}`);
    const keys = Object.keys(args);
    for (const key of keys) if (!/^p_[a-z_]+$/.test(key)) throw new Error(`bad argument ${key}`);
    const values = keys.map((k) => {
        const v = args[k];
        return v !== null && typeof v === 'object' ? JSON.stringify(v) : v;
    });
    const named = keys.map((k, i) => `${k} => $${i + 1}`).join(', ');
    const { rows } = await client.query(`select to_jsonb(public.${name}(${named})) as answer`, values);
    return rows[0].answer;
}

// Calls an operation as `who` in a transaction of its own.
export function call(who, name, args) {
    return as(who, (client) => callOn(client, name, args));
}

// A transaction as `who` that stays open between calls, for races at a chosen moment:
// `call` runs an operation inside it, `commit` ends it.
export async function openTransaction(who) {
    const client = await pool.connect();
    await begin(who, client);
    return {
        call: (name, args) => callOn(client, name, args),
        commit: async () => {
            try {
                await client.query('commit');
            } finally {
                client.release();
            }
        },
    };
}

// Runs SQL as the owner, outside any policy (fixtures and checks of stored rows).
export async function owner(sql, params = []) {
    const { rows } = await pool.query(sql, params);
    return rows;
}

export const TABLES = ['areas', 'tables', 'categories', 'products', 'customers', 'orders',
                       'order_items', 'payments', 'reservations', 'settings', 'end_of_day_reports',
                       'stock_movements', 'audit_logs', 'profiles'];

// Empties the venue (the role names stay) and the accounts.
export async function reset() {
    await pool.query(`truncate ${TABLES.map((t) => `public.${t}`).join(', ')}, auth.users, storage.objects cascade`);
}

export async function addUser(id, email, fullName, role) {
    await owner('insert into auth.users (id, email) values ($1, $2)', [id, email]);
    await owner(`insert into public.profiles (id, full_name, role, role_id)
                 values ($1, $2, $3, (select id from public.roles where name = $3))`,
                [id, fullName, role]);
}
