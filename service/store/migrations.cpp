/*
 * Defines the database schema as an ordered list of numbered migrations and applies the ones a
 * database has not yet had. The business tables and the sign-in tables are fixed SQL text, while
 * the change-feed triggers are generated from the catalogue's tables(): each published table gets
 * insert, update and delete triggers whose JSON row image json_of_row builds column by column.
 * Migration 3 creates the feed using SQLite's rounded numbers, and migration 4 drops those
 * triggers and recreates them with json_real around number columns. apply_migrations runs every
 * migration above the highest recorded number inside one transaction and records each one in
 * _migrations.
 */
#include "store/migrations.hpp"

#include <string>

#include "store/catalogue.hpp"

namespace lunavera::store {

namespace {

// The fifteen business tables. Choices left open elsewhere, written down here:
// - `is_active` defaults to true; order totals default to empty (readers count empty as 0);
// - `profiles.role_id` links a profile to its role; `end_of_day_reports.closed_by` links a
//   report to the profile of the user who inserted it (always the service's value);
// - enumeration columns accept only their listed values (or empty);
// - deleting a customer empties the orders' link to it; deleting a table empties the
//   reservations' link; other linked deletes are refused;
// - ids are random UUID text, times canonical UTC text (see timestamp.hpp).
constexpr std::string_view kBusinessTables = R"sql(
CREATE TABLE areas (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  name TEXT,
  type TEXT CHECK (type IN ('Restaurant','Bar','Pier','Pool','VIP','Sunbed')),
  sort_order INTEGER NOT NULL,
  is_active INTEGER DEFAULT 1 CHECK (is_active IN (0,1))
) STRICT;

CREATE TABLE tables (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  area_id TEXT CONSTRAINT tables_area_id_fkey REFERENCES areas(id),
  name TEXT,
  capacity INTEGER NOT NULL,
  type TEXT CHECK (type IN ('Table','Sunbed','VIP','BarStool')),
  status TEXT CHECK (status IN ('Empty','Occupied','Reserved','WaitingForBill','Cleaning','Inactive')),
  is_active INTEGER DEFAULT 1 CHECK (is_active IN (0,1))
) STRICT;
CREATE INDEX tables_area_id_idx ON tables(area_id);

CREATE TABLE categories (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  name TEXT,
  type TEXT CHECK (type IN ('General','Bar','Kitchen')),
  sort_order INTEGER NOT NULL,
  is_active INTEGER DEFAULT 1 CHECK (is_active IN (0,1))
) STRICT;

CREATE TABLE roles (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  name TEXT NOT NULL UNIQUE CHECK (name IN ('admin','waiter','cashier','kitchen','bar'))
) STRICT;

CREATE TABLE profiles (
  id TEXT PRIMARY KEY NOT NULL,
  full_name TEXT,
  role TEXT,
  role_id TEXT CONSTRAINT profiles_role_id_fkey REFERENCES roles(id)
) STRICT;

CREATE TABLE products (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  category_id TEXT CONSTRAINT products_category_id_fkey REFERENCES categories(id),
  name TEXT,
  description TEXT,
  price REAL NOT NULL,
  tax_rate REAL NOT NULL,
  department TEXT CHECK (department IN ('Direct','Bar','Kitchen')),
  track_stock INTEGER CHECK (track_stock IN (0,1)),
  current_stock REAL,
  min_stock REAL,
  unit TEXT,
  is_active INTEGER DEFAULT 1 CHECK (is_active IN (0,1))
) STRICT;
CREATE INDEX products_category_id_idx ON products(category_id);

CREATE TABLE customers (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  full_name TEXT,
  phone TEXT,
  email TEXT,
  notes TEXT,
  tag TEXT CHECK (tag IN ('','VIP','Regular','Blacklist')),
  total_spent REAL NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;

CREATE TABLE orders (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  table_id TEXT CONSTRAINT orders_table_id_fkey REFERENCES tables(id),
  waiter_id TEXT CONSTRAINT orders_waiter_id_fkey REFERENCES profiles(id),
  customer_id TEXT CONSTRAINT orders_customer_id_fkey REFERENCES customers(id) ON DELETE SET NULL,
  status TEXT CHECK (status IN ('Open','Closed')),
  total_amount REAL,
  discount_amount REAL,
  service_charge REAL,
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;
-- At most one open order per table: the floor screens rely on it.
CREATE UNIQUE INDEX orders_one_open_per_table ON orders(table_id) WHERE status = 'Open';
CREATE INDEX orders_created_at_idx ON orders(created_at);
CREATE INDEX orders_status_idx ON orders(status);
CREATE INDEX orders_waiter_id_idx ON orders(waiter_id);
CREATE INDEX orders_customer_id_idx ON orders(customer_id);

CREATE TABLE order_items (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  order_id TEXT CONSTRAINT order_items_order_id_fkey REFERENCES orders(id),
  product_id TEXT CONSTRAINT order_items_product_id_fkey REFERENCES products(id),
  quantity INTEGER NOT NULL CHECK (quantity >= 1),
  unit_price REAL,
  total_price REAL NOT NULL,
  notes TEXT,
  status TEXT CHECK (status IN ('Pending','Preparing','Ready','Delivered')),
  department TEXT CHECK (department IN ('Direct','Bar','Kitchen')),
  created_by TEXT,
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;
CREATE INDEX order_items_order_id_idx ON order_items(order_id);
CREATE INDEX order_items_product_id_idx ON order_items(product_id);
CREATE INDEX order_items_created_at_idx ON order_items(created_at);
CREATE INDEX order_items_status_idx ON order_items(status);

CREATE TABLE payments (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  order_id TEXT CONSTRAINT payments_order_id_fkey REFERENCES orders(id),
  amount REAL,
  method TEXT CHECK (method IN ('Cash','CreditCard','Transfer','Complimentary')),
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;
CREATE INDEX payments_order_id_idx ON payments(order_id);
CREATE INDEX payments_created_at_idx ON payments(created_at);

CREATE TABLE reservations (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  customer_name TEXT,
  phone TEXT,
  date TEXT,
  time TEXT NOT NULL,
  party_size INTEGER NOT NULL,
  table_id TEXT CONSTRAINT reservations_table_id_fkey REFERENCES tables(id) ON DELETE SET NULL,
  notes TEXT,
  status TEXT CHECK (status IN ('Pending','Confirmed','Arrived','Cancelled'))
) STRICT;
CREATE INDEX reservations_date_idx ON reservations(date);
CREATE INDEX reservations_table_id_idx ON reservations(table_id);

CREATE TABLE settings (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  business_name TEXT,
  logo_url TEXT,
  theme TEXT CHECK (theme IN ('light','dark')),
  currency TEXT CHECK (currency IN ('TRY','USD','EUR')),
  tax_rate REAL,
  receipt_printer_width TEXT CHECK (receipt_printer_width IN ('80mm','58mm')),
  business_address TEXT,
  business_phone TEXT,
  business_tax_no TEXT
) STRICT;

CREATE TABLE end_of_day_reports (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  report_date TEXT NOT NULL DEFAULT (now_utc()),
  business_day_start TEXT,
  business_day_end TEXT,
  total_revenue REAL NOT NULL,
  cash_total REAL NOT NULL,
  card_total REAL NOT NULL,
  transfer_total REAL NOT NULL,
  order_count INTEGER,
  closed_order_count INTEGER,
  open_order_count INTEGER,
  top_products TEXT CHECK (top_products IS NULL OR json_valid(top_products)),
  staff_performance TEXT CHECK (staff_performance IS NULL OR json_valid(staff_performance)),
  payment_breakdown TEXT CHECK (payment_breakdown IS NULL OR json_valid(payment_breakdown)),
  closed_by TEXT DEFAULT (auth_uid()) CONSTRAINT end_of_day_reports_closed_by_fkey REFERENCES profiles(id)
) STRICT;
CREATE INDEX end_of_day_reports_business_day_end_idx ON end_of_day_reports(business_day_end);

CREATE TABLE stock_movements (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  product_id TEXT CONSTRAINT stock_movements_product_id_fkey REFERENCES products(id),
  quantity REAL,
  type TEXT CHECK (type IN ('In','Out','Waste','Adjustment')),
  notes TEXT,
  order_id TEXT CONSTRAINT stock_movements_order_id_fkey REFERENCES orders(id),
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;
CREATE INDEX stock_movements_product_id_idx ON stock_movements(product_id);
CREATE INDEX stock_movements_created_at_idx ON stock_movements(created_at);

CREATE TABLE audit_logs (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  user_id TEXT CONSTRAINT audit_logs_user_id_fkey REFERENCES profiles(id),
  action TEXT,
  table_name TEXT,
  record_id TEXT,
  changes TEXT CHECK (changes IS NULL OR json_valid(changes)),
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;
CREATE INDEX audit_logs_created_at_idx ON audit_logs(created_at);

INSERT INTO roles(name) VALUES ('admin'), ('waiter'), ('cashier'), ('kitchen'), ('bar');
)sql";

// Sign-in accounts and sessions; never reachable through the REST surface.
// Refresh tokens are kept only as SHA-256 hashes.
constexpr std::string_view kAuthTables = R"sql(
CREATE TABLE auth_users (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (now_utc()),
  last_sign_in_at TEXT
) STRICT;

CREATE TABLE auth_sessions (
  id TEXT PRIMARY KEY NOT NULL DEFAULT (uuid_v4()),
  user_id TEXT NOT NULL REFERENCES auth_users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;
CREATE INDEX auth_sessions_user_id_idx ON auth_sessions(user_id);

CREATE TABLE auth_refresh_tokens (
  token_hash TEXT PRIMARY KEY NOT NULL,
  session_id TEXT NOT NULL REFERENCES auth_sessions(id) ON DELETE CASCADE,
  created_at_unix INTEGER NOT NULL,
  used_at_unix INTEGER
) STRICT;
CREATE INDEX auth_refresh_tokens_session_id_idx ON auth_refresh_tokens(session_id);
)sql";

// How the triggers write a number column: as SQLite prints it (15 digits; the first feed) or
// exactly (json_real).
enum class Numbers { rounded, exact };

// Builds json_object('col', alias."col", ...) over the table's columns in catalogue order. For
// columns id and price with alias NEW, exact mode gives json_object('id', NEW."id", 'price',
// json_real(NEW."price")), and rounded mode leaves out the json_real.
std::string json_of_row(const Table& table, std::string_view alias, Numbers numbers) {
    std::string out = "json_object(";
    bool first = true;
    for (const auto& column : table.columns) {
        if (!first) out += ", ";
        first = false;
        // Only number columns are wrapped, because they are the REAL columns whose 15-digit
        // printing loses amounts.
        const bool exact = numbers == Numbers::exact && column.type == ColumnType::number;
        out += "'";
        out += column.name;
        out += "', ";
        if (exact) out += "json_real(";
        out += alias;
        out += ".\"";
        out += column.name;
        out += "\"";
        if (exact) out += ")";
    }
    out += ")";
    return out;
}

// The triggers that append each row change of a published table to _change_log.
std::string change_triggers_sql(Numbers numbers) {
    // Tables with published false get no triggers, so their changes never reach _change_log.
    std::string sql;
    for (const auto& table : tables()) {
        if (!table.published) continue;
        const std::string name(table.name);
        const std::string new_row = json_of_row(table, "NEW", numbers);
        const std::string old_row = json_of_row(table, "OLD", numbers);
        // The insert trigger writes only record and leaves old_record NULL, the delete trigger
        // writes only old_record, and the update trigger writes both, with the new row in record.
        sql += "CREATE TRIGGER " + name + "_change_insert AFTER INSERT ON " + name +
               " BEGIN INSERT INTO _change_log(table_name, type, record) VALUES ('" + name +
               "', 'INSERT', " + new_row + "); END;\n";
        sql += "CREATE TRIGGER " + name + "_change_update AFTER UPDATE ON " + name +
               " BEGIN INSERT INTO _change_log(table_name, type, record, old_record) VALUES ('" +
               name + "', 'UPDATE', " + new_row + ", " + old_row + "); END;\n";
        sql += "CREATE TRIGGER " + name + "_change_delete AFTER DELETE ON " + name +
               " BEGIN INSERT INTO _change_log(table_name, type, old_record) VALUES ('" + name +
               "', 'DELETE', " + old_row + "); END;\n";
    }
    return sql;
}

// The change feed: triggers on the published tables append each row change to _change_log
// inside the writing transaction, so a change is in the feed exactly when it commits.
std::string change_feed_sql() {
    // AUTOINCREMENT gives each new log entry an id larger than any the table has held, even after
    // rows are deleted.
    std::string sql = R"sql(
CREATE TABLE _change_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  table_name TEXT NOT NULL,
  type TEXT NOT NULL,
  record TEXT,
  old_record TEXT,
  created_at TEXT NOT NULL DEFAULT (now_utc())
) STRICT;
)sql";
    // Migration 3 keeps its rounded triggers even though migration 4 replaces them: databases
    // already past 3 never run it again, and new databases run both in order.
    return sql + change_triggers_sql(Numbers::rounded);
}

// The same triggers writing money and other number columns exactly.
std::string exact_change_feed_sql() {
    // The drops use the same generated names as change_triggers_sql, so the recreated triggers do
    // not collide with the old ones; IF EXISTS lets this run where a trigger is absent.
    std::string sql;
    for (const auto& table : tables()) {
        if (!table.published) continue;
        const std::string name(table.name);
        for (const char* change : {"insert", "update", "delete"}) {
            sql += "DROP TRIGGER IF EXISTS " + name + "_change_" + change + ";\n";
        }
    }
    return sql + change_triggers_sql(Numbers::exact);
}

// Reads of a business day page through its rows by (created_at, id): an index in that order
// hands each page over without sorting the day.
constexpr std::string_view kDayRowOrder = R"sql(
DROP INDEX orders_created_at_idx;
CREATE INDEX orders_created_at_idx ON orders(created_at, id);
DROP INDEX order_items_created_at_idx;
CREATE INDEX order_items_created_at_idx ON order_items(created_at, id);
DROP INDEX payments_created_at_idx;
CREATE INDEX payments_created_at_idx ON payments(created_at, id);
)sql";

}  // namespace

// Numbers must rise along the list: apply_migrations skips every entry at or below the highest
// recorded number, so a new migration goes at the end with the next number, and editing one that
// has already been applied changes nothing in existing databases.
std::vector<Migration> migrations() {
    std::vector<Migration> list;
    // Besides the tables, this text seeds the five role rows that the roles name check allows.
    list.push_back({1, "business tables", std::string(kBusinessTables)});
    list.push_back({2, "sign-in accounts and sessions", std::string(kAuthTables)});
    list.push_back({3, "change feed", change_feed_sql()});
    list.push_back({4, "exact numbers in the change feed", exact_change_feed_sql()});
    // Drops and recreates the three created_at indexes with id as a second key, matching paging by
    // (created_at, id).
    list.push_back({5, "the day's rows in the order they are paged", std::string(kDayRowOrder)});
    return list;
}

// Names of the published tables in catalogue order, the same tables that get change triggers.
std::vector<std::string_view> published_tables() {
    std::vector<std::string_view> names;
    for (const auto& table : tables()) {
        if (table.published) names.push_back(table.name);
    }
    return names;
}

// Returns how many migrations this call applied, 0 when the database is already current.
int apply_migrations(Connection& connection) {
    // BEGIN IMMEDIATE takes the write lock before the current number is read, so two connections
    // migrating at once cannot both read the same number and apply the same migrations.
    connection.exec("BEGIN IMMEDIATE");
    try {
        // The bookkeeping table is created inside the transaction, so a first run that fails
        // leaves no trace of it.
        connection.exec(
            "CREATE TABLE IF NOT EXISTS _migrations (number INTEGER PRIMARY KEY, name TEXT NOT "
            "NULL, applied_at TEXT NOT NULL)");
        int current = 0;
        {
            // coalesce turns an empty _migrations into 0, so a new database applies every
            // migration from 1 on.
            auto stmt = connection.prepare("SELECT coalesce(max(number), 0) FROM _migrations");
            if (stmt.step()) current = static_cast<int>(stmt.column_int(0));
        }
        int applied = 0;
        for (const auto& migration : migrations()) {
            if (migration.number <= current) continue;
            connection.exec(migration.sql);
            auto record = connection.prepare(
                "INSERT INTO _migrations(number, name, applied_at) VALUES (?, ?, now_utc())");
            // The record is written in the same transaction as the migration's SQL, so a migration
            // counts as applied exactly when its changes commit.
            record.bind(1, std::int64_t{migration.number}).bind(2, std::string(migration.name));
            record.run();
            ++applied;
        }
        connection.exec("COMMIT");
        return applied;
    } catch (...) {
        connection.exec("ROLLBACK");
        throw;
    }
}

}  // namespace lunavera::store
