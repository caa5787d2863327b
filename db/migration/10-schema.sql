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
    role_id uuid references public.roles (id) on delete set null,
    created_at timestamptz not null default now()
);

create table public.areas (
    id uuid primary key default gen_random_uuid(),
    name text not null,
    type text check (type in ('Restaurant', 'Bar', 'Pier', 'Pool', 'VIP', 'Sunbed')),
    sort_order integer not null default 0,
    is_active boolean default true,
    created_at timestamptz not null default now()
);

create table public.tables (
    id uuid primary key default gen_random_uuid(),
    area_id uuid references public.areas (id),
    name text not null,
    capacity integer not null default 0,
    type text check (type in ('Table', 'Sunbed', 'VIP', 'BarStool')),
    status text default 'Empty'
        check (status in ('Empty', 'Occupied', 'Reserved', 'WaitingForBill', 'Cleaning', 'Inactive')),
    is_active boolean default true,
    created_at timestamptz not null default now()
);

create table public.categories (
    id uuid primary key default gen_random_uuid(),
    name text not null,
    type text check (type in ('General', 'Bar', 'Kitchen')),
    sort_order integer not null default 0,
    is_active boolean default true,
    created_at timestamptz not null default now()
);

create table public.products (
    id uuid primary key default gen_random_uuid(),
    category_id uuid references public.categories (id),
    name text not null,
    description text default '',
    price double precision not null default 0,
    tax_rate double precision not null default 0,
    department text check (department in ('Direct', 'Bar', 'Kitchen')),
    track_stock boolean not null default false,
    current_stock double precision default 0,
    min_stock double precision,
    unit text,
    is_active boolean default true,
    created_at timestamptz not null default now()
);

create table public.customers (
    id uuid primary key default gen_random_uuid(),
    full_name text not null,
    phone text default '',
    email text default '',
    notes text default '',
    tag text default '' check (tag in ('', 'VIP', 'Regular', 'Blacklist')),
    total_spent double precision not null default 0,
    created_at timestamptz not null default now()
);

create table public.orders (
    id uuid primary key default gen_random_uuid(),
    table_id uuid references public.tables (id),
    waiter_id uuid references public.profiles (id) on delete set null,
    customer_id uuid references public.customers (id) on delete set null,
    status text not null default 'Open' check (status in ('Open', 'Closed')),
    total_amount double precision,
    discount_amount double precision,
    service_charge double precision,
    created_at timestamptz not null default now()
);

-- Every reader of a table's open order relies on there being at most one.
create unique index orders_one_open_per_table on public.orders (table_id) where status = 'Open';
create index orders_created_at on public.orders (created_at);

create table public.order_items (
    id uuid primary key default gen_random_uuid(),
    order_id uuid not null references public.orders (id) on delete cascade,
    product_id uuid not null references public.products (id),
    quantity integer not null check (quantity >= 1),
    unit_price double precision not null,
    total_price double precision not null,
    notes text default '',
    status text not null default 'Pending'
        check (status in ('Pending', 'Preparing', 'Ready', 'Delivered')),
    department text check (department in ('Direct', 'Bar', 'Kitchen')),
    created_by uuid references public.profiles (id) on delete set null,
    created_at timestamptz not null default now()
);

create index order_items_order_id on public.order_items (order_id);
create index order_items_created_at on public.order_items (created_at);

create table public.payments (
    id uuid primary key default gen_random_uuid(),
    order_id uuid not null references public.orders (id) on delete cascade,
    amount double precision not null check (amount > 0),
    method text not null check (method in ('Cash', 'CreditCard', 'Transfer', 'Complimentary')),
    created_at timestamptz not null default now()
);

create index payments_order_id on public.payments (order_id);
create index payments_created_at on public.payments (created_at);

create table public.reservations (
    id uuid primary key default gen_random_uuid(),
    customer_name text not null,
    phone text default '',
    date date not null,
    time time not null,
    party_size integer not null default 1,
    table_id uuid references public.tables (id) on delete set null,
    notes text default '',
    status text not null default 'Pending'
        check (status in ('Pending', 'Confirmed', 'Arrived', 'Cancelled')),
    created_at timestamptz not null default now()
);

create index reservations_date on public.reservations (date);

create table public.settings (
    id uuid primary key default gen_random_uuid(),
    business_name text,
    logo_url text,
    theme text check (theme in ('light', 'dark')),
    currency text check (currency in ('TRY', 'USD', 'EUR')),
    tax_rate double precision,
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
    business_day_end timestamptz not null,
    total_revenue double precision not null default 0,
    cash_total double precision not null default 0,
    card_total double precision not null default 0,
    transfer_total double precision not null default 0,
    order_count integer not null default 0,
    closed_order_count integer not null default 0,
    open_order_count integer not null default 0,
    top_products jsonb,
    staff_performance jsonb,
    payment_breakdown jsonb,
    closed_by uuid default auth.uid() references public.profiles (id) on delete set null
);

create index end_of_day_reports_day_end on public.end_of_day_reports (business_day_end);

create table public.stock_movements (
    id uuid primary key default gen_random_uuid(),
    product_id uuid not null references public.products (id),
    quantity double precision not null,
    type text not null check (type in ('In', 'Out', 'Waste', 'Adjustment')),
    notes text default '',
    order_id uuid references public.orders (id) on delete set null,
    created_at timestamptz not null default now()
);

create index stock_movements_created_at on public.stock_movements (created_at);

create table public.audit_logs (
    id uuid primary key default gen_random_uuid(),
    user_id uuid references public.profiles (id) on delete set null,
    action text not null,
    table_name text,
    record_id uuid,
    changes jsonb,
    created_at timestamptz not null default now()
);

create index audit_logs_created_at on public.audit_logs (created_at);
