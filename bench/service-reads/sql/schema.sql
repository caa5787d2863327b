-- The columns, types and indexes of the hosted schema for the tables the three reads touch.
create table areas (
    id uuid primary key, name text, type text, sort_order integer not null, is_active boolean);
create table tables (
    id uuid primary key, area_id uuid references areas (id), name text,
    capacity integer not null, type text, status text, is_active boolean);
create index tables_area_id_idx on tables (area_id);
create table profiles (id uuid primary key, full_name text, role text);
create table products (
    id uuid primary key, name text, description text, price double precision not null,
    tax_rate double precision not null, department text, track_stock boolean,
    current_stock double precision, min_stock double precision, unit text, is_active boolean);
create table orders (
    id uuid primary key, table_id uuid references tables (id),
    waiter_id uuid references profiles (id), customer_id uuid, status text,
    total_amount double precision, discount_amount double precision,
    service_charge double precision, created_at timestamptz not null);
create unique index orders_one_open_per_table on orders (table_id) where status = 'Open';
create index orders_created_at_idx on orders (created_at);
create index orders_status_idx on orders (status);
create index orders_waiter_id_idx on orders (waiter_id);
create table order_items (
    id uuid primary key, order_id uuid references orders (id),
    product_id uuid references products (id), quantity integer not null,
    unit_price double precision, total_price double precision not null, notes text,
    status text, department text, created_by uuid, created_at timestamptz not null);
create index order_items_order_id_idx on order_items (order_id);
create index order_items_product_id_idx on order_items (product_id);
create index order_items_created_at_idx on order_items (created_at);
create index order_items_status_idx on order_items (status);
