-- Who may do what: the access matrix as data (the same as the local service's), read by every
-- row-level policy, by the column check of updates, by the operations and by the bucket.
-- The anonymous key reaches nothing; nobody writes profiles or roles through the API; an account
-- without a staff role reaches only its own profile and the role names.

create schema private;

create table private.access_rules (
    -- 'none': signed in, but no staff role could be read
    staff_role text not null check (staff_role in ('admin', 'waiter', 'cashier', 'kitchen', 'bar', 'none')),
    target text not null, -- a table, an operation or a bucket
    action text not null check (action in ('select', 'insert', 'update', 'delete', 'call')),
    columns text[], -- an update limited to these columns; null means every column
    primary key (staff_role, target, action)
);

-- The role names exist before any account is linked to them.
insert into public.roles (name) values ('admin'), ('waiter'), ('cashier'), ('kitchen'), ('bar');

insert into private.access_rules (staff_role, target, action, columns)
select r, t, 'select', null::text[]
from unnest(array['admin', 'waiter', 'cashier', 'kitchen', 'bar']) r,
     unnest(array['areas', 'tables', 'categories', 'products', 'orders', 'order_items',
                  'payments', 'customers', 'end_of_day_reports', 'profiles', 'roles']) t
union all
select 'none', 'roles', 'select', null
union all
select r, 'reservations', 'select', null from unnest(array['admin', 'waiter', 'cashier']) r
union all
select r, 'settings', 'select', null from unnest(array['admin', 'cashier']) r
union all
select 'admin', t, 'select', null from unnest(array['stock_movements', 'audit_logs']) t
union all
-- catalogue pages; deleting a catalogue row is an update of is_active
select 'admin', t, a, null from unnest(array['areas', 'tables', 'categories', 'products']) t,
                                unnest(array['insert', 'update']) a
union all
select 'admin', 'settings', a, null from unnest(array['insert', 'update']) a
union all
-- the bill request and the reservation confirmation set a table's status
select r, 'tables', 'update', array['status'] from unnest(array['waiter', 'cashier', 'kitchen', 'bar']) r
union all
-- the kitchen and bar displays move items on
select r, 'order_items', 'update', array['status']
from unnest(array['admin', 'waiter', 'cashier', 'kitchen', 'bar']) r
union all
-- the customer register; the spend is raised only by the close
select r, 'customers', a, case when a = 'update' then array['full_name', 'phone', 'email', 'notes', 'tag'] end
from unnest(array['admin', 'cashier']) r, unnest(array['insert', 'update', 'delete']) a
union all
select r, 'reservations', a, null
from unnest(array['admin', 'waiter', 'cashier']) r, unnest(array['insert', 'update', 'delete']) a
union all
select r, 'send_order', 'call', null from unnest(array['admin', 'waiter', 'cashier', 'kitchen', 'bar']) r
union all
select r, 'close_order', 'call', null from unnest(array['admin', 'cashier']) r
union all
select r, 'request_bill', 'call', null from unnest(array['admin', 'waiter', 'cashier', 'kitchen', 'bar']) r
union all
select 'admin', 'record_stock_movement', 'call', null
union all
select r, 'close_business_day', 'call', null from unnest(array['admin', 'cashier']) r
union all
select 'admin', 'logos', 'insert', null;

-- The caller's staff role through profiles -> roles: 'none' for a signed-in account without one
-- (no profile, no linked role), null for the anonymous key.
create function private.staff_role() returns text
language sql stable security definer set search_path = '' as $$
    select case
        when auth.uid() is not null then coalesce((
            select r.name
            from public.profiles p
            join public.roles r on r.id = p.role_id
            where p.id = auth.uid()), 'none')
    end
$$;

create function private.own_role_id() returns uuid
language sql stable security definer set search_path = '' as $$
    select p.role_id from public.profiles p where p.id = auth.uid()
$$;

create function private.may(p_target text, p_action text) returns boolean
language sql stable security definer set search_path = '' as $$
    select exists (
        select 1
        from private.access_rules a
        where a.staff_role = private.staff_role() and a.target = p_target and a.action = p_action
    )
$$;

-- The columns the caller's role may change in a table; null when every column (or none) may.
create function private.update_columns(p_target text) returns text[]
language sql stable security definer set search_path = '' as $$
    select a.columns
    from private.access_rules a
    where a.staff_role = private.staff_role() and a.target = p_target and a.action = 'update'
$$;

-- Row-level policies cannot see which columns an update changes, so a trigger checks that for
-- API callers. The operations run as the owner and are checked by their own role test.
create function private.check_update_columns() returns trigger
language plpgsql as $$
declare
    v_allowed text[];
    v_changed text[];
begin
    if current_user not in ('anon', 'authenticated') then
        return new;
    end if;
    v_allowed := private.update_columns(tg_table_name);
    if v_allowed is null then
        return new;
    end if;
    select array_agg(n.key) into v_changed
    from jsonb_each(to_jsonb(new)) n
    where n.value is distinct from to_jsonb(old) -> n.key;
    if v_changed is not null and not v_changed <@ v_allowed then
        raise exception 'new row violates row-level security policy for table "%"', tg_table_name
            using errcode = '42501';
    end if;
    return new;
end
$$;

do $$
declare
    t text;
begin
    foreach t in array array['areas', 'tables', 'categories', 'products', 'orders', 'order_items',
                             'payments', 'customers', 'reservations', 'settings',
                             'end_of_day_reports', 'stock_movements', 'audit_logs']
    loop
        execute format('alter table public.%I enable row level security', t);
        execute format('create policy %I on public.%I for select to authenticated using ((select private.may(%L, ''select'')))',
                       t || '_select', t, t);
        execute format('create policy %I on public.%I for insert to authenticated with check ((select private.may(%L, ''insert'')))',
                       t || '_insert', t, t);
        execute format('create policy %I on public.%I for update to authenticated using ((select private.may(%L, ''update''))) with check ((select private.may(%L, ''update'')))',
                       t || '_update', t, t, t);
        execute format('create policy %I on public.%I for delete to authenticated using ((select private.may(%L, ''delete'')))',
                       t || '_delete', t, t);
        execute format('create trigger check_update_columns before update on public.%I for each row execute function private.check_update_columns()', t);
    end loop;
end
$$;

-- No money or stock column holds infinity or NaN, whoever writes it: the API reads the text
-- "Infinity" as a double. The trigger's arguments name the table's double precision columns.
create function private.require_finite() returns trigger
language plpgsql as $$
declare
    v_row jsonb := to_jsonb(new);
    v_column text;
begin
    foreach v_column in array tg_argv loop
        -- to_jsonb writes a finite double as a number and any other as a string
        if jsonb_typeof(v_row -> v_column) = 'string' then
            raise exception 'value out of range' using errcode = '22003';
        end if;
    end loop;
    return new;
end
$$;

do $$
declare
    t record;
begin
    for t in
        select c.table_name, string_agg(quote_literal(c.column_name), ', ' order by c.ordinal_position) as columns
        from information_schema.columns c
        where c.table_schema = 'public' and c.data_type = 'double precision'
        group by c.table_name
    loop
        execute format('create trigger require_finite before insert or update on public.%I for each row execute function private.require_finite(%s)',
                       t.table_name, t.columns);
    end loop;
end
$$;

-- A new customer's spend starts at 0; only a close raises it.
alter policy customers_insert on public.customers
    with check ((select private.may('customers', 'insert')) and total_spent = 0);

alter table public.profiles enable row level security;
create policy profiles_select on public.profiles for select to authenticated
    using (id = (select auth.uid()) or (select private.may('profiles', 'select')));

alter table public.roles enable row level security;
create policy roles_select on public.roles for select to authenticated
    using (id = (select private.own_role_id()) or (select private.may('roles', 'select')));

revoke all on all tables in schema public from anon, authenticated;
grant select, insert, update, delete on all tables in schema public to authenticated;
revoke insert, update, delete on public.profiles, public.roles from authenticated;

revoke all on schema private from public;
revoke all on all tables in schema private from public, anon, authenticated;
revoke all on all functions in schema private from public, anon;
grant usage on schema private to authenticated;
grant execute on all functions in schema private to authenticated;
