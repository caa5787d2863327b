-- The three writes that span several tables, each one transaction on the service's side: the
-- user comes from the session token, the role check is the access matrix's, and rows that
-- concurrent calls race for are locked first (the table, then its open order, then products in id
-- order, so that two calls never wait on each other crosswise).

create function private.require_call(p_operation text) returns uuid
language plpgsql stable security definer set search_path = '' as $$
declare
    v_user uuid := auth.uid();
begin
    if v_user is null or not private.may(p_operation, 'call') then
        raise exception 'Bu işlem için yetkiniz yok.' using errcode = '42501';
    end if;
    return v_user;
end
$$;

create function private.refuse(p_message text) returns void
language plpgsql as $$
begin
    raise exception '%', p_message using errcode = 'P0001';
end
$$;

-- Rows written by one call share the transaction's time; a microsecond per position keeps
-- their list order when they are read back by created_at.
create function private.at_position(p_position bigint) returns timestamptz
language sql stable as $$
    select now() + (p_position - 1) * interval '1 microsecond'
$$;

create function public.send_order(p_table_id uuid, p_items jsonb, p_customer_id uuid default null,
                                  p_source text default 'desktop')
returns uuid
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('send_order');
    v_desktop boolean;
    v_table_status text;
    v_order public.orders;
    v_line record;
begin
    if p_source is null or p_source not in ('desktop', 'mobile') then
        perform private.refuse('Geçersiz sipariş kaynağı.');
    end if;
    v_desktop := p_source = 'desktop';
    if p_items is null or jsonb_typeof(p_items) <> 'array' or jsonb_array_length(p_items) = 0 then
        perform private.refuse('Sepet boş');
    end if;
    if exists (
        select 1 from jsonb_array_elements(p_items) l
        where jsonb_typeof(l) <> 'object'
           or jsonb_typeof(l -> 'quantity') is distinct from 'number'
           or (l ->> 'quantity')::numeric < 1
           or (l ->> 'quantity')::numeric <> trunc((l ->> 'quantity')::numeric)
           or jsonb_typeof(l -> 'unit_price') is distinct from 'number'
    ) then
        perform private.refuse('Geçersiz sepet satırı.');
    end if;

    select t.status into v_table_status from public.tables t where t.id = p_table_id for update;
    if not found then
        perform private.refuse('Masa bulunamadı.');
    end if;

    if exists (
        select 1 from jsonb_array_elements(p_items) l
        left join public.products p on p.id::text = l ->> 'product_id'
        where p.id is null
    ) then
        perform private.refuse('Ürün bulunamadı.');
    end if;
    perform 1 from public.products p
    where p.id in (select (l ->> 'product_id')::uuid from jsonb_array_elements(p_items) l)
    order by p.id
    for update;

    select * into v_order from public.orders o
    where o.table_id = p_table_id and o.status = 'Open'
    for update;

    if found then
        if v_desktop then
            if p_customer_id is not null and p_customer_id is distinct from v_order.customer_id then
                update public.orders set customer_id = p_customer_id where id = v_order.id;
            end if;
            if v_table_status = 'Empty' then
                update public.tables set status = 'Occupied' where id = p_table_id;
            end if;
        end if;
    else
        if v_desktop then
            insert into public.orders (table_id, waiter_id, customer_id, status)
            values (p_table_id, v_user, p_customer_id, 'Open')
            returning * into v_order;
        else
            insert into public.orders (table_id, waiter_id, status, total_amount)
            values (p_table_id, v_user, 'Open', 0)
            returning * into v_order;
        end if;
        update public.tables set status = 'Occupied' where id = p_table_id;
    end if;

    for v_line in
        select l.position,
               p.id as product_id,
               p.department,
               p.track_stock,
               (l.line ->> 'quantity')::integer as quantity,
               (l.line ->> 'unit_price')::double precision as unit_price,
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
                private.at_position(v_line.position));
        -- A sale lowers a tracked stock once, here, with its journal row.
        if v_line.track_stock then
            update public.products
            set current_stock = coalesce(current_stock, 0) - v_line.quantity
            where id = v_line.product_id;
            insert into public.stock_movements (product_id, quantity, type, notes, order_id, created_at)
            values (v_line.product_id, v_line.quantity, 'Out',
                    'Satış (Adisyon: ' || v_order.id || ')', v_order.id,
                    private.at_position(v_line.position));
        end if;
    end loop;

    return v_order.id;
end
$$;

create function public.close_order(p_order_id uuid, p_discount_percent double precision,
                                   p_service_charge_percent double precision, p_payments jsonb,
                                   p_item_ids jsonb)
returns uuid
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('close_order');
    v_order public.orders;
    v_subtotal double precision := 0;
    v_discount double precision;
    v_base double precision;
    v_service double precision;
    v_total double precision;
    v_paid double precision := 0;
    v_price double precision;
    v_payment record;
begin
    if p_payments is null or jsonb_typeof(p_payments) <> 'array'
       or p_item_ids is null or jsonb_typeof(p_item_ids) <> 'array' then
        perform private.refuse('Geçersiz kapanış isteği.');
    end if;
    if p_discount_percent is null or p_discount_percent < 0 or p_discount_percent > 100
       or p_service_charge_percent is null or p_service_charge_percent < 0 then
        perform private.refuse('Geçersiz yüzde.');
    end if;
    if exists (
        select 1 from jsonb_array_elements(p_payments) p
        where jsonb_typeof(p -> 'amount') is distinct from 'number'
           or (p ->> 'amount')::double precision <= 0
           or coalesce(p ->> 'method', '') not in ('Cash', 'CreditCard', 'Transfer', 'Complimentary')
    ) then
        perform private.refuse('Geçerli bir tutar girin.');
    end if;

    select * into v_order from public.orders o where o.id = p_order_id for update;
    if not found then
        perform private.refuse('Adisyon bulunamadı.');
    end if;
    if v_order.status <> 'Open' then
        perform private.refuse('Adisyon zaten kapatılmış.');
    end if;

    -- The bill must be exactly the items stored: the screen reads them again otherwise.
    if exists (
        select 1 from jsonb_array_elements_text(p_item_ids) b
        where b !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
    ) or (select count(distinct b) from jsonb_array_elements_text(p_item_ids) b) <> jsonb_array_length(p_item_ids)
      or (select count(*) from public.order_items i where i.order_id = p_order_id) <> jsonb_array_length(p_item_ids)
      or exists (
        select 1 from jsonb_array_elements_text(p_item_ids) b
        where not exists (
            select 1 from public.order_items i where i.order_id = p_order_id and i.id = b::uuid)
    ) then
        perform private.refuse('Adisyondaki ürünler değişti, lütfen yeniden deneyin.');
    end if;

    -- The screen's arithmetic, in its order, unrounded.
    for v_price in
        select i.total_price
        from jsonb_array_elements_text(p_item_ids) with ordinality as b (id, position)
        join public.order_items i on i.id = b.id::uuid
        order by b.position
    loop
        v_subtotal := v_subtotal + v_price;
    end loop;
    v_discount := v_subtotal * (p_discount_percent / 100);
    v_base := v_subtotal - v_discount;
    v_service := v_base * (p_service_charge_percent / 100);
    v_total := v_base + v_service;
    for v_price in select (p ->> 'amount')::double precision from jsonb_array_elements(p_payments) p
    loop
        v_paid := v_paid + v_price;
    end loop;
    if v_total - v_paid > 0.01 then
        perform private.refuse('Ödeme tamamlanmadan adisyon kapatılamaz.');
    end if;

    insert into public.payments (order_id, amount, method, created_at)
    select p_order_id, (p.payment ->> 'amount')::double precision, p.payment ->> 'method',
           private.at_position(p.position)
    from jsonb_array_elements(p_payments) with ordinality as p (payment, position)
    order by p.position;

    update public.order_items set status = 'Delivered' where order_id = p_order_id;

    update public.orders
    set status = 'Closed', total_amount = v_total, discount_amount = v_discount,
        service_charge = v_service
    where id = p_order_id;

    if v_order.customer_id is not null then
        update public.customers
        set total_spent = coalesce(total_spent, 0) + v_total
        where id = v_order.customer_id;
    end if;

    if v_order.table_id is not null then
        update public.tables set status = 'Empty' where id = v_order.table_id;
    end if;

    insert into public.audit_logs (user_id, action, table_name, record_id, changes)
    values (v_user, 'Order Closed & Payment Received', 'orders', p_order_id,
            jsonb_build_object(
                'total', v_total,
                'payments', coalesce((
                    select jsonb_agg(jsonb_build_object('method', p.payment ->> 'method',
                                                        'amount', p.payment -> 'amount')
                                     order by p.position)
                    from jsonb_array_elements(p_payments) with ordinality as p (payment, position)
                ), '[]'::jsonb)));

    return p_order_id;
end
$$;

create function public.record_stock_movement(p_product_id uuid, p_type text,
                                             p_quantity double precision, p_notes text default '')
returns uuid
language plpgsql security definer set search_path = '' as $$
declare
    v_user uuid := private.require_call('record_stock_movement');
    v_old double precision;
    v_new double precision;
    v_recorded double precision;
    v_id uuid;
begin
    if p_quantity is null or p_quantity <= 0 or p_quantity = 'Infinity'::double precision
       or p_quantity = 'NaN'::double precision then
        perform private.refuse('Geçerli bir miktar girin');
    end if;
    if p_type is null or p_type not in ('In', 'Out', 'Waste', 'Adjustment') then
        perform private.refuse('Geçersiz hareket tipi');
    end if;
    if p_product_id is null then
        perform private.refuse('Ürün seçin');
    end if;
    -- The level is read under the row lock, so concurrent movements never lose one another.
    select coalesce(p.current_stock, 0) into v_old
    from public.products p
    where p.id = p_product_id and p.track_stock
    for update;
    if not found then
        perform private.refuse('Ürün bulunamadı');
    end if;
    v_new := case p_type
        when 'In' then v_old + p_quantity
        when 'Adjustment' then p_quantity
        else v_old - p_quantity
    end;
    v_recorded := case when p_type = 'Adjustment' then p_quantity - v_old else p_quantity end;
    update public.products set current_stock = v_new where id = p_product_id;
    insert into public.stock_movements (product_id, quantity, type, notes)
    values (p_product_id, v_recorded, p_type, coalesce(p_notes, ''))
    returning id into v_id;
    return v_id;
end
$$;

revoke all on function public.send_order(uuid, jsonb, uuid, text) from public, anon;
revoke all on function public.close_order(uuid, double precision, double precision, jsonb, jsonb) from public, anon;
revoke all on function public.record_stock_movement(uuid, text, double precision, text) from public, anon;
grant execute on function public.send_order(uuid, jsonb, uuid, text) to authenticated;
grant execute on function public.close_order(uuid, double precision, double precision, jsonb, jsonb) to authenticated;
grant execute on function public.record_stock_movement(uuid, text, double precision, text) to authenticated;
revoke all on function private.require_call(text), private.refuse(text), private.at_position(bigint) from public, anon, authenticated;
