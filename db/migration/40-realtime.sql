-- Row changes of the five tables the screens listen to. The hosted service normally has the
-- publication already; a bare server gets it here.
do $$
begin
    if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
        create publication supabase_realtime;
    end if;
end
$$;

alter publication supabase_realtime
    add table public.orders, public.order_items, public.payments, public.tables, public.products;
