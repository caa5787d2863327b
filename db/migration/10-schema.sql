-- The fifteen tables of the venue, with the same choices as the local store: random UUID ids,
-- service-filled timestamps, money as unrounded double precision, enumerations kept to their
-- stored values.

do $$
begin
    if to_regclass('public.orders') is not null then
        raise exception 'the venue schema is already installed in this database'
            using errcode = 'P0001', hint = 'The migration is applied once per installation.';
    end if;
end
$$;

create table public.roles (
    id uuid primary key default gen_random_uuid(),
    name text not null unique check (name in ('admin', 'waiter', 'cashier', 'kitchen', 'bar'))
);

-- One row per authentication user; staff accounts are managed outside the interface.
create table public.profiles (
    id uuid primary key references auth.users (id) on delete cascade,
    full_name text,
    role text,
    role_id uuid references public.roles (id)
);

create table public.areas (
    id uuid primary key default gen_random_uuid(),
    name text,
    type text check (type in ('Restaurant', 'Bar', 'Pier', 'Pool', 'VIP', 'Sunbed')),
    sort_order integer not null,
    is_active boolean default true
);

create table public.tables (
    id uuid primary key default gen_random_uuid(),
    area_id uuid references public.areas (id),
    name text,
    capacity integer not null check (capacity between 1 and 1000),
    type text check (type in ('Table', 'Sunbed', 'VIP', 'BarStool')),
    status text
        check (status in ('Empty', 'Occupied', 'Reserved', 'WaitingForBill', 'Cleaning', 'Inactive')),
    is_active boolean default true
);

create index tables_area_id_idx on public.tables (area_id);

create table public.categories (
    id uuid primary key default gen_random_uuid(),
    name text,
    type text check (type in ('General', 'Bar', 'Kitchen')),
    sort_order integer not null,
    is_active boolean default true
);

create table public.products (
    id uuid primary key default gen_random_uuid(),
    category_id uuid references public.categories (id),
    name text,
    description text,
    price double precision not null check (price >= 0),
    tax_rate double precision not null check (tax_rate between 0 and 100),
    department text check (department in ('Direct', 'Bar', 'Kitchen')),
    track_stock boolean,
    current_stock double precision,
    min_stock double precision,
    unit text,
    is_active boolean default true
);

create index products_category_id_idx on public.products (category_id);

create table public.customers (
    id uuid primary key default gen_random_uuid(),
    full_name text,
    phone text,
    email text,
    notes text,
    tag text check (tag in ('', 'VIP', 'Regular', 'Blacklist')),
    total_spent double precision not null default 0,
    created_at timestamptz not null default now()
);

-- Deleting a customer empties the orders' link to it; other linked deletes are refused.
create table public.orders (
    id uuid primary key default gen_random_uuid(),
    table_id uuid references public.tables (id),
    waiter_id uuid references public.profiles (id),
    customer_id uuid references public.customers (id) on delete set null,
    status text check (status in ('Open', 'Closed')),
    total_amount double precision,
    discount_amount double precision,
    service_charge double precision,
    created_at timestamptz not null default now()
);

-- Every reader of a table's open order relies on there being at most one.
create unique index orders_one_open_per_table on public.orders (table_id) where status = 'Open';
create index orders_created_at_idx on public.orders (created_at, id);
create index orders_status_idx on public.orders (status);
create index orders_waiter_id_idx on public.orders (waiter_id);
create index orders_customer_id_idx on public.orders (customer_id);

create table public.order_items (
    id uuid primary key default gen_random_uuid(),
    order_id uuid references public.orders (id),
    product_id uuid references public.products (id),
    quantity integer not null check (quantity >= 1),
    unit_price double precision,
    total_price double precision not null,
    notes text,
    status text check (status in ('Pending', 'Preparing', 'Ready', 'Delivered')),
    department text check (department in ('Direct', 'Bar', 'Kitchen')),
    created_by uuid,
    created_at timestamptz not null default now()
);

create index order_items_order_id_idx on public.order_items (order_id);
create index order_items_product_id_idx on public.order_items (product_id);
create index order_items_created_at_idx on public.order_items (created_at, id);
create index order_items_status_idx on public.order_items (status);

create table public.payments (
    id uuid primary key default gen_random_uuid(),
    order_id uuid references public.orders (id),
    amount double precision,
    method text check (method in ('Cash', 'CreditCard', 'Transfer', 'Complimentary')),
    created_at timestamptz not null default now()
);

create index payments_order_id_idx on public.payments (order_id);
create index payments_created_at_idx on public.payments (created_at, id);

-- Deleting a table empties its reservations' link to it.
create table public.reservations (
    id uuid primary key default gen_random_uuid(),
    customer_name text,
    phone text,
    date date,
    time time not null,
    party_size integer not null check (party_size between 1 and 1000),
    table_id uuid references public.tables (id) on delete set null,
    notes text,
    status text check (status in ('Pending', 'Confirmed', 'Arrived', 'Cancelled'))
);

create index reservations_date_idx on public.reservations (date);
create index reservations_table_id_idx on public.reservations (table_id);

create table public.settings (
    id uuid primary key default gen_random_uuid(),
    business_name text,
    logo_url text,
    theme text check (theme in ('light', 'dark')),
    currency text check (currency in ('TRY', 'USD', 'EUR')),
    tax_rate double precision check (tax_rate between 0 and 100),
    receipt_printer_width text check (receipt_printer_width in ('80mm', '58mm')),
    business_address text,
    business_phone text,
    business_tax_no text
);

-- The closing user is never sent by the day close: it is the signed-in user who inserts the row.
create table public.end_of_day_reports (
    id uuid primary key default gen_random_uuid(),
    report_date timestamptz not null default now(),
    business_day_start timestamptz,
    business_day_end timestamptz,
    total_revenue double precision not null,
    cash_total double precision not null,
    card_total double precision not null,
    transfer_total double precision not null,
    order_count integer,
    closed_order_count integer,
    open_order_count integer,
    top_products jsonb,
    staff_performance jsonb,
    payment_breakdown jsonb,
    closed_by uuid default auth.uid() references public.profiles (id)
);

create index end_of_day_reports_business_day_end_idx on public.end_of_day_reports (business_day_end);

create table public.stock_movements (
    id uuid primary key default gen_random_uuid(),
    product_id uuid references public.products (id),
    quantity double precision,
    type text check (type in ('In', 'Out', 'Waste', 'Adjustment')),
    notes text,
    order_id uuid references public.orders (id),
    created_at timestamptz not null default now()
);

create index stock_movements_product_id_idx on public.stock_movements (product_id);
create index stock_movements_created_at_idx on public.stock_movements (created_at);

create table public.audit_logs (
    id uuid primary key default gen_random_uuid(),
    user_id uuid references public.profiles (id),
    action text,
    table_name text,
    record_id text,
    changes jsonb,
    created_at timestamptz not null default now()
);

create index audit_logs_created_at_idx on public.audit_logs (created_at);
