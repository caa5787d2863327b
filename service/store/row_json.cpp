#include "store/row_json.hpp"

#include <boost/json.hpp>

#include "store/exact_json.hpp"

namespace lunavera::store {

boost::json::object typed_row(const Table& table, const boost::json::object& raw) {
    boost::json::object out;
    out.reserve(table.columns.size());
    for (const auto& column : table.columns) {
        const auto* value = raw.if_contains(column.name);
        if (!value) continue;
        if (value->is_null()) {
            out[column.name] = nullptr;
        } else if (column.type == ColumnType::boolean && value->is_int64()) {
            out[column.name] = value->as_int64() != 0;
        } else if (column.type == ColumnType::json && value->is_string()) {
            boost::system::error_code ec;
            auto parsed = parse_json_exactly(value->as_string(), ec);
            out[column.name] = ec ? *value : std::move(parsed);
        } else {
            out[column.name] = *value;
        }
    }
    return out;
}

}  // namespace lunavera::store
