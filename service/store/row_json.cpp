/*
 * Converts rows between SQLite's stored values and the typed JSON objects the API returns, and
 * JSON fixture values into bound parameters. stored_row reads a statement's current row into an
 * untyped object keyed by column name and then hands it to typed_row, which applies the table's
 * column types.
 */
#include "store/row_json.hpp"

#include <boost/json.hpp>

#include "store/exact_json.hpp"

namespace lunavera::store {

boost::json::object typed_row(const Table& table, const boost::json::object& raw) {
    boost::json::object out;
    out.reserve(table.columns.size());
    // Only the table's own columns are copied, so keys the table lacks are dropped and columns
    // absent from the row are left out.
    for (const auto& column : table.columns) {
        const auto* value = raw.if_contains(column.name);
        if (!value) continue;
        if (value->is_null()) {
            out[column.name] = nullptr;
        } else if (column.type == ColumnType::boolean && value->is_int64()) {
            // SQLite keeps booleans as integers, so any nonzero value becomes true; for example, 2
            // gives true and 0 gives false.
            out[column.name] = value->as_int64() != 0;
        } else if (column.type == ColumnType::json && value->is_string()) {
            boost::system::error_code ec;
            auto parsed = parse_json_exactly(value->as_string(), ec);
            // Text that does not parse as JSON is kept as the original string.
            out[column.name] = ec ? *value : std::move(parsed);
        } else {
            out[column.name] = *value;
        }
    }
    return out;
}

Value bound_value(const boost::json::value& v) {
    if (v.is_null()) return nullptr;
    if (v.is_bool()) return v.as_bool();
    if (v.is_int64()) return v.as_int64();
    if (v.is_uint64()) return static_cast<std::int64_t>(v.as_uint64());
    if (v.is_double()) return v.as_double();
    if (v.is_string()) return std::string(v.as_string());
    return boost::json::serialize(v);
}

boost::json::object stored_row(const Table& table, const Statement& row) {
    boost::json::object raw;
    for (int i = 0; i < row.column_count(); ++i) {
        const std::string name(row.column_name(i));
        switch (row.column_type(i)) {
            case SQLITE_NULL:
                raw[name] = nullptr;
                break;
            case SQLITE_INTEGER:
                raw[name] = row.column_int(i);
                break;
            case SQLITE_FLOAT:
                raw[name] = row.column_double(i);
                break;
            default:
                raw[name] = row.column_text(i);
        }
    }
    return typed_row(table, raw);
}

}  // namespace lunavera::store
