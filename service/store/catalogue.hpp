#pragma once

#include <limits>
#include <span>
#include <string_view>

// The fifteen business tables as data: every identifier that comes from outside is checked
// against this, and embedded reads are resolved through its foreign keys. The migrations
// create exactly this; a unit test compares the two.
namespace lunavera::store {

enum class ColumnType {
    identifier,  // random UUID text made by the service
    text,
    integer,
    number,     // money, percentages, stock levels (REAL)
    boolean,    // stored 0/1, returned true/false
    timestamp,  // stored canonical UTC text, returned ISO-8601 with zone
    date,       // YYYY-MM-DD text
    time,       // HH:MM or HH:MM:SS text
    json,       // stored as JSON text, returned as JSON
};

enum class Fill {
    caller,           // written by the caller; the default (if any) applies when absent
    service_default,  // the service fills it when the insert does not name it (ids, times)
    service_only,     // always the service's value; a caller's value is refused
};

struct Column {
    std::string_view name;
    ColumnType type;
    bool nullable;
    Fill fill;
    std::string_view default_sql;               // as written in the migration; "" for none
    std::span<const std::string_view> allowed;  // enumeration values; empty when free text
    // The column's check: a value below `low` or above `high` breaks "<table>_<column>_check".
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
};

struct ForeignKey {
    std::string_view name;    // constraint name, usable as an embedding hint
    std::string_view column;  // in the owning table
    std::string_view target_table;
    std::string_view target_column;
};

struct Table {
    std::string_view name;
    std::string_view primary_key;
    std::span<const Column> columns;
    std::span<const ForeignKey> foreign_keys;
    std::span<const std::string_view> unique_columns;  // single-column unique keys besides the key
    bool published;                                    // row changes go to the change feed

    const Column* column(std::string_view column_name) const;
    const ForeignKey* foreign_key_on(std::string_view column_name) const;
};

std::span<const Table> tables();
const Table* find_table(std::string_view name);

std::string_view to_string(ColumnType type);

}  // namespace lunavera::store
