/*
 * Describes every table the store knows as compile-time data. Each Table lists its columns and its
 * foreign keys and unique columns. Each column records its type, nullability, who fills it,
 * default SQL, allowed text values and optional numeric bounds. Small builders keep the column
 * lists short, and the shared id and created_at columns are defined once. Lookups are linear scans
 * by exact name over these arrays, returning pointers into static storage or nullptr when nothing
 * matches.
 */
#include "store/catalogue.hpp"

#include <array>

namespace lunavera::store {

namespace {

using T = ColumnType;
using sv = std::string_view;

// Defaults, spelled as in the migration.
constexpr sv kUuid = "(uuid_v4())";
constexpr sv kNow = "(now_utc())";
constexpr sv kTrue = "1";

// id_column is used by every table except profiles. Both shared columns are non-null and use
// Fill::service_default with the SQL defaults above.
constexpr Column id_column{"id", T::identifier, false, Fill::service_default, kUuid, {}};
constexpr Column created_at_column{"created_at",          T::timestamp, false,
                                   Fill::service_default, kNow,         {}};

// col makes a Fill::caller column with no default, no allowed values and no bounds. It is nullable
// unless false is passed.
constexpr Column col(sv name, T type, bool nullable = true) {
    return {name, type, nullable, Fill::caller, "", {}};
}
// col_default differs from col only by carrying default SQL, which is kTrue for every is_active
// column.
constexpr Column col_default(sv name, T type, bool nullable, sv default_sql) {
    return {name, type, nullable, Fill::caller, default_sql, {}};
}
// A number column whose values make sense only between two bounds.
constexpr Column bounded(sv name, T type, double low, double high, bool nullable = false) {
    // The bounds follow the empty value list in the aggregate. They are doubles even for integer
    // columns such as capacity, and the column is non-null unless nullable is passed.
    return {name, type, nullable, Fill::caller, "", {}, low, high};
}
// Used as a high bound, infinity leaves only a lower limit, as for price.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// The span views one of the static arrays below. Those arrays are constexpr at namespace scope, so
// the view stays valid for the whole program.
constexpr Column enum_col(sv name, std::span<const sv> values, bool nullable = true) {
    return {name, T::text, nullable, Fill::caller, "", values};
}

// Enumerations stored as text.
constexpr std::array<sv, 2> kOrderStatus{"Open", "Closed"};
constexpr std::array<sv, 4> kOrderItemStatus{"Pending", "Preparing", "Ready", "Delivered"};
constexpr std::array<sv, 6> kTableStatus{"Empty",          "Occupied", "Reserved",
                                         "WaitingForBill", "Cleaning", "Inactive"};
constexpr std::array<sv, 4> kTableType{"Table", "Sunbed", "VIP", "BarStool"};
constexpr std::array<sv, 6> kAreaType{"Restaurant", "Bar", "Pier", "Pool", "VIP", "Sunbed"};
constexpr std::array<sv, 3> kCategoryType{"General", "Bar", "Kitchen"};
constexpr std::array<sv, 3> kDepartment{"Direct", "Bar", "Kitchen"};
constexpr std::array<sv, 4> kPaymentMethod{"Cash", "CreditCard", "Transfer", "Complimentary"};
constexpr std::array<sv, 4> kReservationStatus{"Pending", "Confirmed", "Arrived", "Cancelled"};
constexpr std::array<sv, 4> kStockMovementType{"In", "Out", "Waste", "Adjustment"};
constexpr std::array<sv, 4> kCustomerTag{"", "VIP", "Regular", "Blacklist"};
constexpr std::array<sv, 5> kUserRole{"admin", "waiter", "cashier", "kitchen", "bar"};
constexpr std::array<sv, 3> kCurrency{"TRY", "USD", "EUR"};
constexpr std::array<sv, 2> kTheme{"light", "dark"};
constexpr std::array<sv, 2> kReceiptWidth{"80mm", "58mm"};

// kNoUnique and kNoKeys give tables without unique columns or foreign keys an empty span.
constexpr std::array<sv, 0> kNoUnique{};

constexpr std::array kAreasColumns{
    id_column,
    col("name", T::text),
    enum_col("type", kAreaType),
    col("sort_order", T::integer, false),
    col_default("is_active", T::boolean, true, kTrue),
};

// capacity must lie from 1 to 1000. status and type take only the listed table values.
constexpr std::array kTablesColumns{
    id_column,
    col("area_id", T::identifier),
    col("name", T::text),
    bounded("capacity", T::integer, 1, 1000),
    enum_col("type", kTableType),
    enum_col("status", kTableStatus),
    col_default("is_active", T::boolean, true, kTrue),
};
// Each key gives the constraint name, the local column, and the referenced table and column. Here
// tables.area_id refers to areas.id.
constexpr std::array kTablesKeys{
    ForeignKey{"tables_area_id_fkey", "area_id", "areas", "id"},
};

constexpr std::array kCategoriesColumns{
    id_column,
    col("name", T::text),
    enum_col("type", kCategoryType),
    col("sort_order", T::integer, false),
    col_default("is_active", T::boolean, true, kTrue),
};

// price has a lower bound of 0 and no upper bound, while tax_rate is kept between 0 and 100.
constexpr std::array kProductsColumns{
    id_column,
    col("category_id", T::identifier),
    col("name", T::text),
    col("description", T::text),
    bounded("price", T::number, 0, kUnbounded),
    bounded("tax_rate", T::number, 0, 100),
    enum_col("department", kDepartment),
    col("track_stock", T::boolean),
    col("current_stock", T::number),
    col("min_stock", T::number),
    col("unit", T::text),
    col_default("is_active", T::boolean, true, kTrue),
};
constexpr std::array kProductsKeys{
    ForeignKey{"products_category_id_fkey", "category_id", "categories", "id"},
};

// Order totals stay empty until the close; readers count empty as 0.
constexpr std::array kOrdersColumns{
    id_column,
    col("table_id", T::identifier),
    col("waiter_id", T::identifier),
    col("customer_id", T::identifier),
    enum_col("status", kOrderStatus),
    col("total_amount", T::number),
    col("discount_amount", T::number),
    col("service_charge", T::number),
    created_at_column,
};
constexpr std::array kOrdersKeys{
    ForeignKey{"orders_table_id_fkey", "table_id", "tables", "id"},
    ForeignKey{"orders_waiter_id_fkey", "waiter_id", "profiles", "id"},
    ForeignKey{"orders_customer_id_fkey", "customer_id", "customers", "id"},
};

// quantity and total_price are non-null, while unit_price may be left empty. Items carry their own
// department and status values.
constexpr std::array kOrderItemsColumns{
    id_column,
    col("order_id", T::identifier),
    col("product_id", T::identifier),
    col("quantity", T::integer, false),
    col("unit_price", T::number),
    col("total_price", T::number, false),
    col("notes", T::text),
    enum_col("status", kOrderItemStatus),
    enum_col("department", kDepartment),
    col("created_by", T::identifier),
    created_at_column,
};
constexpr std::array kOrderItemsKeys{
    ForeignKey{"order_items_order_id_fkey", "order_id", "orders", "id"},
    ForeignKey{"order_items_product_id_fkey", "product_id", "products", "id"},
};

// payments has no bounds on amount. method takes only the four listed payment methods.
constexpr std::array kPaymentsColumns{
    id_column,
    col("order_id", T::identifier),
    col("amount", T::number),
    enum_col("method", kPaymentMethod),
    created_at_column,
};
constexpr std::array kPaymentsKeys{
    ForeignKey{"payments_order_id_fkey", "order_id", "orders", "id"},
};

// total_spent is non-null and takes the SQL default 0.
constexpr std::array kCustomersColumns{
    id_column,
    col("full_name", T::text),
    col("phone", T::text),
    col("email", T::text),
    col("notes", T::text),
    enum_col("tag", kCustomerTag),
    col_default("total_spent", T::number, false, "0"),
    created_at_column,
};

// time and party_size are non-null, and party_size must lie from 1 to 1000. date may be empty.
constexpr std::array kReservationsColumns{
    id_column,
    col("customer_name", T::text),
    col("phone", T::text),
    col("date", T::date),
    col("time", T::time, false),
    bounded("party_size", T::integer, 1, 1000),
    col("table_id", T::identifier),
    col("notes", T::text),
    enum_col("status", kReservationStatus),
};
constexpr std::array kReservationsKeys{
    ForeignKey{"reservations_table_id_fkey", "table_id", "tables", "id"},
};

// tax_rate passes true for nullable, so unlike products.tax_rate it may be empty while still kept
// between 0 and 100.
constexpr std::array kSettingsColumns{
    id_column,
    col("business_name", T::text),
    col("logo_url", T::text),
    enum_col("theme", kTheme),
    enum_col("currency", kCurrency),
    bounded("tax_rate", T::number, 0, 100, true),
    enum_col("receipt_printer_width", kReceiptWidth),
    col("business_address", T::text),
    col("business_phone", T::text),
    col("business_tax_no", T::text),
};

// closed_by is always the signed-in user who inserts the report.
constexpr std::array kEndOfDayReportsColumns{
    id_column,
    Column{"report_date", T::timestamp, false, Fill::service_default, kNow, {}},
    col("business_day_start", T::timestamp),
    col("business_day_end", T::timestamp),
    col("total_revenue", T::number, false),
    col("cash_total", T::number, false),
    col("card_total", T::number, false),
    col("transfer_total", T::number, false),
    col("order_count", T::integer),
    col("closed_order_count", T::integer),
    col("open_order_count", T::integer),
    col("top_products", T::json),
    col("staff_performance", T::json),
    col("payment_breakdown", T::json),
    Column{"closed_by", T::identifier, true, Fill::service_only, "(auth_uid())", {}},
};
// Links closed_by to profiles.id. The column itself is filled only by the service through
// auth_uid().
constexpr std::array kEndOfDayReportsKeys{
    ForeignKey{"end_of_day_reports_closed_by_fkey", "closed_by", "profiles", "id"},
};

// quantity is a number rather than an integer, so movements can be fractional. order_id links a
// movement to an order when there is one.
constexpr std::array kStockMovementsColumns{
    id_column,
    col("product_id", T::identifier),
    col("quantity", T::number),
    enum_col("type", kStockMovementType),
    col("notes", T::text),
    col("order_id", T::identifier),
    created_at_column,
};
constexpr std::array kStockMovementsKeys{
    ForeignKey{"stock_movements_product_id_fkey", "product_id", "products", "id"},
    ForeignKey{"stock_movements_order_id_fkey", "order_id", "orders", "id"},
};

// changes holds JSON, and record_id names a row in whatever table table_name says.
constexpr std::array kAuditLogsColumns{
    id_column,
    col("user_id", T::identifier),
    col("action", T::text),
    col("table_name", T::text),
    col("record_id", T::identifier),
    col("changes", T::json),
    created_at_column,
};
constexpr std::array kAuditLogsKeys{
    ForeignKey{"audit_logs_user_id_fkey", "user_id", "profiles", "id"},
};

// A profile's id is its sign-in account's id, set by the command line that creates both.
constexpr std::array kProfilesColumns{
    Column{"id", T::identifier, false, Fill::caller, "", {}},
    col("full_name", T::text),
    col("role", T::text),
    col("role_id", T::identifier),
};
// role_id refers to roles.id. The separate role column is free text with no allowed-value list.
constexpr std::array kProfilesKeys{
    ForeignKey{"profiles_role_id_fkey", "role_id", "roles", "id"},
};

// A role's name is non-null and limited to the five kUserRole values.
constexpr std::array kRolesColumns{
    id_column,
    enum_col("name", kUserRole, false),
};
// Declares roles.name as the one unique column of roles.
constexpr std::array<sv, 1> kRolesUnique{"name"};

constexpr std::array<ForeignKey, 0> kNoKeys{};

// Each entry gives the table name, the key column, the columns, the foreign keys, the unique
// columns and a flag. tables() yields them in this order.
constexpr std::array kTables{
    Table{"areas", "id", kAreasColumns, kNoKeys, kNoUnique, false},
    Table{"tables", "id", kTablesColumns, kTablesKeys, kNoUnique, true},
    Table{"categories", "id", kCategoriesColumns, kNoKeys, kNoUnique, false},
    Table{"products", "id", kProductsColumns, kProductsKeys, kNoUnique, true},
    Table{"orders", "id", kOrdersColumns, kOrdersKeys, kNoUnique, true},
    Table{"order_items", "id", kOrderItemsColumns, kOrderItemsKeys, kNoUnique, true},
    Table{"payments", "id", kPaymentsColumns, kPaymentsKeys, kNoUnique, true},
    Table{"customers", "id", kCustomersColumns, kNoKeys, kNoUnique, false},
    Table{"reservations", "id", kReservationsColumns, kReservationsKeys, kNoUnique, false},
    Table{"settings", "id", kSettingsColumns, kNoKeys, kNoUnique, false},
    Table{"end_of_day_reports", "id", kEndOfDayReportsColumns, kEndOfDayReportsKeys, kNoUnique,
          false},
    Table{"stock_movements", "id", kStockMovementsColumns, kStockMovementsKeys, kNoUnique, false},
    Table{"audit_logs", "id", kAuditLogsColumns, kAuditLogsKeys, kNoUnique, false},
    Table{"profiles", "id", kProfilesColumns, kProfilesKeys, kNoUnique, false},
    Table{"roles", "id", kRolesColumns, kNoKeys, kRolesUnique, false},
};

}  // namespace

// Scans the columns in order and returns a pointer into static storage, or nullptr for an unknown
// name.
const Column* Table::column(std::string_view column_name) const {
    for (const auto& c : columns) {
        if (c.name == column_name) return &c;
    }
    return nullptr;
}

// Returns the first key on that column. No table here declares two keys on one column.
const ForeignKey* Table::foreign_key_on(std::string_view column_name) const {
    for (const auto& k : foreign_keys) {
        if (k.column == column_name) return &k;
    }
    return nullptr;
}

// The span views the static array, so callers may keep it for the program's lifetime.
std::span<const Table> tables() { return kTables; }

// Names are matched exactly, case included, so "Orders" gives nullptr.
const Table* find_table(std::string_view name) {
    for (const auto& t : kTables) {
        if (t.name == name) return &t;
    }
    return nullptr;
}

// The final return covers a value outside the listed enumerators, such as one made by a cast,
// which matches no case.
std::string_view to_string(ColumnType type) {
    switch (type) {
        case T::identifier:
            return "identifier";
        case T::text:
            return "text";
        case T::integer:
            return "integer";
        case T::number:
            return "number";
        case T::boolean:
            return "boolean";
        case T::timestamp:
            return "timestamp";
        case T::date:
            return "date";
        case T::time:
            return "time";
        case T::json:
            return "json";
    }
    return "text";
}

}  // namespace lunavera::store
