-- The writes that span several tables, each one transaction on the service's side: the
-- user comes from the session token, the role check is the access matrix's, and rows that
-- concurrent calls race for are locked first (the table, then products in id order, then the
-- open order), so that two calls never wait on each other crosswise.

create function private.require_call(p_operation text) returns uuid
language plpgsql stable security definer set search_path = '' as $$
declare
    v_user uuid := auth.uid();
begin
    if v_user is null or not private.may(p_operation, 'call') then
        raise exception 'Bu işlem için yetkiniz yok' using errcode = '42501';
    end if;
    return v_user;
end
$$;

-- Ids arrive as text; one that is no UUID names no row.
create function private.to_uuid(p_value text) returns uuid
language sql immutable as $$
    select case
        when p_value ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
        then p_value::uuid
    end
$$;

-- A JSON number as a double, or null for anything else; one beyond a double's range (1e309)
-- raises numeric_value_out_of_range.
create function private.json_number(p_value jsonb) returns double precision
language plpgsql immutable as $$
begin
    if jsonb_typeof(p_value) is distinct from 'number' then
        return null;
    end if;
    return (p_value #>> '{}')::double precision;
end
$$;

-- The operations answer every figure that is not finite, given or overflowing, alike.
create function private.out_of_range() returns void
language plpgsql as $$
begin
    raise exception 'value out of range' using errcode = '22003';
end
$$;

-- An amount in whole hundredths, halves away from zero (round() of a double takes halves to
-- even). Money is compared in hundredths: in binary 1.00 - 0.99 is a hair above 0.01.
create function private.hundredths(p_amount double precision) returns double precision
language sql immutable as $$
    select case when abs(v - trunc(v)) = 0.5 then trunc(v) + sign(v) else round(v) end
    from (select p_amount * 100 as v) x
$$;

-- A JSON whole number from 0 to the integer columns' limit, or null for anything else.
create function private.json_count(p_value jsonb) returns integer
language sql immutable as $$
    select v::integer
    from (select private.json_number(p_value) as v) n
    where v >= 0 and v <= 2147483647 and v = trunc(v)
$$;

-- A JSON text holding an ISO 8601 time (date, optional time and zone), or null otherwise.
create function private.json_timestamp(p_value jsonb) returns timestamptz
language plpgsql stable as $$
begin
    if jsonb_typeof(p_value) is distinct from 'string' or (p_value #>> '{}') !~
       '^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}(:?\d{2})?)?)?$' then
        return null;
    end if;
    return (p_value #>> '{}')::timestamptz;
exception
    when data_exception then
        return null;
end
$$;

create function private.refuse(p_message text) returns void
language plpgsql as $$
begin
    raise exception '%', p_message using errcode = 'P0001';
end
$$;

-- Sends, closes and bill requests write into the business day. Each waits here for a day close
-- in progress and holds the next one off until it commits (the close locks the reports table
-- exclusively), and its rows are dated after that wait. So every row is either in the figures of
-- the close that follows or dated after that close's end, never lost between two reports.
create function private.day_write_moment() returns timestamptz
language plpgsql volatile as $$
begin
    lock table public.end_of_day_reports in row share mode;
    return clock_timestamp();
end
$$;

-- Rows written by one call share its moment; a microsecond per position keeps their list order
-- when they are read back by created_at.
create function private.at_position(p_moment timestamptz, p_position bigint) returns timestamptz
language sql immutable as $$
    select p_moment + (p_position - 1) * interval '1 microsecond'
$$;

create function public.send_order(p_table_id text, p_items jsonb, p_customer_id text, p_source text)
returns text
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('send_order');
    v_table_id uuid := private.to_uuid(p_table_id);
    v_customer_id uuid := private.to_uuid(p_customer_id);
    v_moment timestamptz;
    v_desktop boolean;
    v_table_status text;
    v_order public.orders;
    v_line record;
begin
    if p_source is null or p_source not in ('desktop', 'mobile') then
        perform private.refuse('Geçersiz ekran');
    end if;
    v_desktop := p_source = 'desktop';
    if p_items is null or jsonb_typeof(p_items) <> 'array' or jsonb_array_length(p_items) = 0 then
        perform private.refuse('Sepet boş');
    end if;
    if exists (
        select 1 from jsonb_array_elements(p_items) l,
                      lateral (select private.json_number(l -> 'quantity') as q) v
        where v.q is null or v.q < 1 or v.q <> trunc(v.q) or v.q > 1000
    ) then
        perform private.refuse('Geçerli bir miktar girin');
    end if;
    if exists (
        select 1 from jsonb_array_elements(p_items) l
        where coalesce(private.json_number(l -> 'unit_price') < 0, true)
    ) then
        perform private.refuse('Geçerli bir tutar girin.');
    end if;
    if coalesce(p_table_id, '') = '' or p_customer_id = '' or exists (
        select 1 from jsonb_array_elements(p_items) l
        where jsonb_typeof(l -> 'product_id') is distinct from 'string' or l ->> 'product_id' = ''
           or jsonb_typeof(coalesce(l -> 'notes', 'null')) not in ('string', 'null')
    ) then
        perform private.refuse('Geçersiz istek');
    end if;

    v_moment := private.day_write_moment();
    -- A deleted (inactive) table or product takes no sale: to the screens it is gone.
    select t.status into v_table_status from public.tables t
    where t.id = v_table_id and t.is_active is not false
    for update;
    if not found then
        perform private.refuse('Masa bulunamadı');
    end if;

    if exists (
        select 1 from jsonb_array_elements(p_items) l
        where not exists (
            select 1 from public.products p
            where p.id = private.to_uuid(l ->> 'product_id') and p.is_active is not false)
    ) then
        perform private.refuse('Ürün bulunamadı');
    end if;
    if p_customer_id is not null
       and not exists (select 1 from public.customers c where c.id = v_customer_id) then
        perform private.refuse('Müşteri bulunamadı');
    end if;
    perform 1 from public.products p
    where p.id in (select (l ->> 'product_id')::uuid from jsonb_array_elements(p_items) l)
    order by p.id
    for update;

    select * into v_order from public.orders o
    where o.table_id = v_table_id and o.status = 'Open'
    for update;

    if found then
        if v_desktop then
            if v_customer_id is not null and v_customer_id is distinct from v_order.customer_id then
                update public.orders set customer_id = v_customer_id where id = v_order.id;
            end if;
            if v_table_status = 'Empty' then
                update public.tables set status = 'Occupied' where id = v_table_id;
            end if;
        end if;
    else
        if v_desktop then
            insert into public.orders (table_id, waiter_id, customer_id, status, created_at)
            values (v_table_id, v_user, v_customer_id, 'Open', v_moment)
            returning * into v_order;
        else
            insert into public.orders (table_id, waiter_id, status, total_amount, created_at)
            values (v_table_id, v_user, 'Open', 0, v_moment)
            returning * into v_order;
        end if;
        update public.tables set status = 'Occupied' where id = v_table_id;
    end if;

    for v_line in
        select l.position,
               p.id as product_id,
               p.department,
               p.track_stock,
               (l.line ->> 'quantity')::integer as quantity,
               p.price as unit_price, -- the product's own; the cart's price is what the screen showed
               coalesce(l.line ->> 'notes', '') as notes
        from jsonb_array_elements(p_items) with ordinality as l (line, position)
        join public.products p on p.id = (l.line ->> 'product_id')::uuid
        order by l.position
    loop
        insert into public.order_items (order_id, product_id, quantity, unit_price, total_price,
                                        notes, status, department, created_by, created_at)
        values (v_order.id, v_line.product_id, v_line.quantity, v_line.unit_price,
                v_line.unit_price * v_line.quantity, v_line.notes,
                case when v_line.department = 'Direct' then 'Delivered' else 'Pending' end,
                v_line.department, case when v_desktop then v_user end,
                private.at_position(v_moment, v_line.position));
        -- A sale lowers a tracked stock once, here, with its journal row.
        if v_line.track_stock then
            update public.products
            set current_stock = coalesce(current_stock, 0) - v_line.quantity
            where id = v_line.product_id;
            insert into public.stock_movements (product_id, quantity, type, notes, order_id, created_at)
            values (v_line.product_id, v_line.quantity, 'Out',
                    'Satış (Adisyon: ' || v_order.id || ')', v_order.id,
                    private.at_position(v_moment, v_line.position));
        end if;
    end loop;

    return v_order.id::text;
exception
    when numeric_value_out_of_range then
        perform private.out_of_range();
end
$$;

create function public.close_order(p_order_id text, p_discount_percent double precision,
                                   p_service_charge_percent double precision, p_payments jsonb,
                                   p_item_ids jsonb)
returns text
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('close_order');
    v_order public.orders;
    v_billed uuid[];
    v_subtotal double precision := 0;
    v_discount double precision;
    v_base double precision;
    v_service double precision;
    v_total double precision;
    v_paid double precision := 0;
    v_amount double precision;
    v_moment timestamptz;
begin
    if coalesce(p_order_id, '') = '' then
        perform private.refuse('Geçersiz istek');
    end if;
    if p_discount_percent is null or not (p_discount_percent between 0 and 100)
       or p_service_charge_percent is null or not (p_service_charge_percent between 0 and 100) then
        perform private.refuse('Geçersiz yüzde');
    end if;
    if p_payments is null or jsonb_typeof(p_payments) <> 'array' or exists (
        select 1 from jsonb_array_elements(p_payments) p
        where coalesce(private.json_number(p -> 'amount') <= 0, true)
    ) then
        perform private.refuse('Geçerli bir tutar girin.');
    end if;
    if exists (
        select 1 from jsonb_array_elements(p_payments) p
        where coalesce(p ->> 'method', '') not in ('Cash', 'CreditCard', 'Transfer', 'Complimentary')
    ) then
        perform private.refuse('Geçersiz ödeme yöntemi');
    end if;
    -- An unreadable bill is a changed bill: the screen reads the items again.
    if p_item_ids is null or jsonb_typeof(p_item_ids) <> 'array' or exists (
        select 1 from jsonb_array_elements(p_item_ids) b where jsonb_typeof(b) <> 'string'
    ) then
        perform private.refuse('Adisyon değişti, lütfen yeniden deneyin');
    end if;

    v_moment := private.day_write_moment();
    -- The table first, then the order: the same order a send takes them in.
    perform 1 from public.tables t
    where t.id = (select o.table_id from public.orders o where o.id = private.to_uuid(p_order_id))
    for update;
    select * into v_order from public.orders o where o.id = private.to_uuid(p_order_id) for update;
    if not found then
        perform private.refuse('Adisyon bulunamadı');
    end if;
    if v_order.status <> 'Open' then
        perform private.refuse('Adisyon açık değil');
    end if;

    -- The bill must be exactly the items stored, or the screen reads them again. Sends to this
    -- order wait on the order's lock, so the items cannot change from here on.
    if exists (
        select 1 from jsonb_array_elements_text(p_item_ids) b where private.to_uuid(b) is null
    ) then
        perform private.refuse('Adisyon değişti, lütfen yeniden deneyin');
    end if;
    v_billed := array(
        select b.id::uuid
        from jsonb_array_elements_text(p_item_ids) with ordinality as b (id, position)
        order by b.position);
    if cardinality(v_billed) <> (select count(distinct x) from unnest(v_billed) x)
       or array(select i.id from public.order_items i where i.order_id = v_order.id order by i.id)
          is distinct from array(select x from unnest(v_billed) x order by x) then
        perform private.refuse('Adisyon değişti, lütfen yeniden deneyin');
    end if;

    -- The screen's arithmetic, in its order, unrounded.
    for v_amount in
        select i.total_price
        from unnest(v_billed) with ordinality as b (id, position)
        join public.order_items i on i.id = b.id
        order by b.position
    loop
        v_subtotal := v_subtotal + v_amount;
    end loop;
    v_discount := v_subtotal * (p_discount_percent / 100);
    v_base := v_subtotal - v_discount;
    v_service := v_base * (p_service_charge_percent / 100);
    v_total := v_base + v_service;
    for v_amount in
        select (p.payment ->> 'amount')::double precision
        from jsonb_array_elements(p_payments) with ordinality as p (payment, position)
        order by p.position
    loop
        v_paid := v_paid + v_amount;
    end loop;
    if private.hundredths(v_total - v_paid) > 1 then
        perform private.refuse('Ödeme tamamlanmadan adisyon kapatılamaz.');
    end if;
    if private.hundredths(v_total - v_paid) < -1 then
        perform private.refuse('Ödemeler hesap tutarını aşıyor.');
    end if;

    insert into public.payments (order_id, amount, method, created_at)
    select v_order.id, (p.payment ->> 'amount')::double precision, p.payment ->> 'method',
           private.at_position(v_moment, p.position)
    from jsonb_array_elements(p_payments) with ordinality as p (payment, position)
    order by p.position;

    update public.order_items set status = 'Delivered' where order_id = v_order.id;

    update public.orders
    set status = 'Closed', total_amount = v_total, discount_amount = v_discount,
        service_charge = v_service
    where id = v_order.id;

    if v_order.customer_id is not null then
        update public.customers
        set total_spent = coalesce(total_spent, 0) + v_total
        where id = v_order.customer_id;
    end if;

    if v_order.table_id is not null then
        update public.tables set status = 'Empty' where id = v_order.table_id;
    end if;

    insert into public.audit_logs (user_id, action, table_name, record_id, changes)
    values (v_user, 'Order Closed & Payment Received', 'orders', v_order.id,
            jsonb_build_object(
                'total', v_total,
                'payments', coalesce((
                    select jsonb_agg(jsonb_build_object('method', p.payment ->> 'method',
                                                        'amount', p.payment -> 'amount')
                                     order by p.position)
                    from jsonb_array_elements(p_payments) with ordinality as p (payment, position)
                ), '[]'::jsonb)));

    return v_order.id::text;
exception
    when numeric_value_out_of_range then
        perform private.out_of_range();
end
$$;

-- A table without a bill must never wait for one: the day close would refuse for it.
create function public.request_bill(p_table_id text)
returns text
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('request_bill');
    v_table_id uuid := private.to_uuid(p_table_id);
begin
    if coalesce(p_table_id, '') = '' then
        perform private.refuse('Geçersiz istek');
    end if;
    -- A day close in progress is waited for: it may write the table's bill off.
    perform private.day_write_moment();
    -- The table's lock first, as a send and a close take it: a close cannot free the table
    -- between the check and the update.
    perform 1 from public.tables t where t.id = v_table_id for update;
    if not found then
        perform private.refuse('Masa bulunamadı');
    end if;
    if not exists (select 1 from public.orders o where o.table_id = v_table_id and o.status = 'Open') then
        perform private.refuse('Bu masada açık adisyon yok.');
    end if;
    update public.tables set status = 'WaitingForBill' where id = v_table_id;
    return v_table_id::text;
end
$$;

create function public.record_stock_movement(p_product_id text, p_type text,
                                             p_quantity double precision, p_notes text)
returns double precision
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('record_stock_movement');
    v_product_id uuid := private.to_uuid(p_product_id);
    v_old double precision;
    v_new double precision;
begin
    -- NaN is above every number here, so it fails the upper bound.
    if p_quantity is null or not (p_quantity > 0 and p_quantity <= 1000000) then
        perform private.refuse('Geçerli bir miktar girin');
    end if;
    if p_type is null or p_type not in ('In', 'Out', 'Waste', 'Adjustment') then
        perform private.refuse('Geçersiz hareket türü');
    end if;
    if coalesce(p_product_id, '') = '' then
        perform private.refuse('Geçersiz istek');
    end if;
    -- The level is read under the row lock, so concurrent movements never lose one another.
    select coalesce(p.current_stock, 0) into v_old
    from public.products p
    where p.id = v_product_id
    for update;
    if not found then
        perform private.refuse('Ürün bulunamadı');
    end if;
    v_new := case p_type
        when 'In' then v_old + p_quantity
        when 'Adjustment' then p_quantity
        else v_old - p_quantity
    end;
    update public.products set current_stock = v_new where id = v_product_id;
    insert into public.stock_movements (product_id, quantity, type, notes)
    values (v_product_id, case when p_type = 'Adjustment' then p_quantity - v_old else p_quantity end,
            p_type, coalesce(p_notes, ''));
    return v_new;
exception
    when numeric_value_out_of_range then
        perform private.out_of_range();
end
$$;

-- The day close in one transaction. The report is the service's own, computed from the business
-- day's rows by the dashboard's rules: rows in the order they were stored, unrounded sums in that
-- order, products and staff keyed by name, best-first lists that keep the first occurrence ahead
-- among equals. Of the page's report only the start is read, to find a day closed meanwhile.
create function public.close_business_day(p_report jsonb)
returns text
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('close_business_day');
    v_given timestamptz := private.json_timestamp(p_report -> 'business_day_start');
    v_start timestamptz;
    v_end timestamptz;
    v_day record;
    v_id uuid;
begin
    if jsonb_typeof(p_report) is distinct from 'object' or v_given is null then
        perform private.refuse('Geçersiz istek');
    end if;
    -- As in every operation, a number beyond a double's range is refused, read or not.
    perform (n #>> '{}')::double precision
    from jsonb_path_query(p_report, '$.**') n
    where jsonb_typeof(n) = 'number';
    -- One close at a time: a second one waits here, then finds the day already closed. Sends,
    -- closes and bill requests in flight commit first; later ones wait for this close
    -- (private.day_write_moment), so the end taken below is after every row it can see.
    lock table public.end_of_day_reports in exclusive mode;
    if exists (select 1 from public.tables t where t.status = 'WaitingForBill') then
        perform private.refuse('Hesap bekleyen masalar var. Ödemelerini tamamlayıp adisyonlarını kapatın.');
    end if;
    v_start := coalesce((select max(r.business_day_end) from public.end_of_day_reports r), 'epoch'::timestamptz);
    if v_given is distinct from v_start then
        perform private.refuse('Gün sonu başka bir cihazda zaten kapatıldı.');
    end if;
    v_end := clock_timestamp();
    if v_end <= v_start then
        perform private.refuse('Gün sonu, iş gününün başlangıcından önce kapatılamaz.');
    end if;

    -- One statement, so that every figure comes from the same rows.
    with day_orders as (
        select o.status, coalesce(o.total_amount, 0) as total,
               coalesce(nullif(p.full_name, ''), 'Bilinmiyor') as waiter,
               row_number() over (order by o.created_at, o.id) as position
        from public.orders o
        left join public.profiles p on p.id = o.waiter_id
        where o.created_at >= v_start and o.created_at < v_end
    ), day_payments as (
        select p.method, coalesce(p.amount, 0) as amount,
               row_number() over (order by p.created_at, p.id) as position
        from public.payments p
        where p.created_at >= v_start and p.created_at < v_end
    ), day_items as (
        select i.status, i.quantity, coalesce(nullif(pr.name, ''), 'Bilinmeyen Ürün') as product,
               row_number() over (order by i.created_at, i.id) as position
        from public.order_items i
        left join public.products pr on pr.id = i.product_id
        where i.created_at >= v_start and i.created_at < v_end
    ), staff as (
        select waiter as name, count(*) as orders,
               sum(case when status = 'Closed' then total else 0 end order by position) as total,
               min(position) as first
        from day_orders
        group by waiter
        order by orders desc, first
        limit 5
    ), products as (
        select product as name, sum(quantity) as qty, min(position) as first
        from day_items
        where status = 'Delivered'
        group by product
        order by qty desc, first
        limit 5
    )
    select
        (select count(*) from day_orders) as order_count,
        (select count(*) filter (where status = 'Closed') from day_orders) as closed_order_count,
        (select count(*) filter (where status = 'Open') from day_orders) as open_order_count,
        (select count(*) filter (where status in ('Pending', 'Preparing')) from day_items) as pending_item_count,
        coalesce((select sum(total order by position) filter (where status = 'Closed') from day_orders), 0) as total_revenue,
        coalesce((select sum(amount order by position) filter (where method = 'Cash') from day_payments), 0) as cash_total,
        coalesce((select sum(amount order by position) filter (where method = 'CreditCard') from day_payments), 0) as card_total,
        coalesce((select sum(amount order by position) filter (where method = 'Transfer') from day_payments), 0) as transfer_total,
        coalesce((select jsonb_agg(jsonb_build_object('name', name, 'qty', qty) order by qty desc, first)
                  from products), '[]'::jsonb) as top_products,
        coalesce((select jsonb_agg(jsonb_build_object('name', name, 'count', orders, 'total', total)
                                   order by orders desc, first)
                  from staff), '[]'::jsonb) as staff_performance
    into v_day;

    -- The write-offs go by the day's rows as they were before them.
    if v_day.open_order_count > 0 then
        update public.orders set status = 'Closed' where status = 'Open';
    end if;
    if v_day.pending_item_count > 0 then
        update public.order_items set status = 'Delivered' where status in ('Pending', 'Preparing');
    end if;
    insert into public.end_of_day_reports (
        business_day_start, business_day_end, total_revenue, cash_total, card_total,
        transfer_total, order_count, closed_order_count, open_order_count, top_products,
        staff_performance, payment_breakdown, closed_by)
    values (v_start, v_end, v_day.total_revenue, v_day.cash_total, v_day.card_total,
            v_day.transfer_total, v_day.order_count, v_day.closed_order_count,
            v_day.open_order_count, v_day.top_products, v_day.staff_performance,
            jsonb_build_object('cash', v_day.cash_total, 'card', v_day.card_total,
                               'transfer', v_day.transfer_total),
            v_user)
    returning id into v_id;
    return v_id::text;
exception
    when numeric_value_out_of_range then
        perform private.out_of_range();
end
$$;

-- The operations refuse the anonymous key themselves, with the message the screens show.
revoke all on function public.send_order(text, jsonb, text, text) from public;
revoke all on function public.close_order(text, double precision, double precision, jsonb, jsonb) from public;
revoke all on function public.request_bill(text) from public;
revoke all on function public.record_stock_movement(text, text, double precision, text) from public;
revoke all on function public.close_business_day(jsonb) from public;
grant execute on function public.send_order(text, jsonb, text, text) to anon, authenticated;
grant execute on function public.close_order(text, double precision, double precision, jsonb, jsonb) to anon, authenticated;
grant execute on function public.request_bill(text) to anon, authenticated;
grant execute on function public.record_stock_movement(text, text, double precision, text) to anon, authenticated;
grant execute on function public.close_business_day(jsonb) to anon, authenticated;
revoke all on function private.require_call(text), private.refuse(text), private.day_write_moment(), private.at_position(timestamptz, bigint),
    private.to_uuid(text), private.json_number(jsonb), private.json_count(jsonb),
    private.out_of_range(), private.hundredths(double precision),
    private.json_timestamp(jsonb) from public, anon, authenticated;
