#pragma once
// Turns a parsed Query into parameterised SQL over the catalogue. Every identifier is
// checked against the catalogue and quoted; every value is a bound parameter. The rows come
// out as JSON text built by SQLite itself, embeddings included.

#include <optional>
#include <string>
#include <vector>

#include "access/policy.hpp"
#include "auth/auth_context.hpp"
#include "rest/query.hpp"
#include "store/catalogue.hpp"
#include "store/sqlite.hpp"

namespace lunavera::rest {

struct Sql {
    std::string text;
    std::vector<store::Value> params;
};

// Rows come out as two columns: the primary key and the row as JSON text.
struct SelectShape {
    bool filters = true;  // the top-level filters of the query
    bool paging = true;   // its order, limit and offset
    // Only these rows, by primary key (the rows a write touched), in no particular order.
    std::optional<std::vector<std::string>> keys;
};

// Looks a table up, answering 404 "PGRST205" when the catalogue has none of that name.
const store::Table& table_named(std::string_view name);

// Throws http::ApiError 401/403 "42501" unless `who` may `action` the table and columns.
// Returns the extra row condition the grant imposes (empty when none).
struct RowRule {
    std::string column;  // empty: every row
    std::string value;
};
RowRule require_access(const auth::AuthContext& who, const store::Table& table,
                       access::Action action, const std::vector<std::string>& columns = {});

Sql select_sql(const store::Table& table, const Query& query, const auth::AuthContext& who,
               const SelectShape& shape = {});
Sql count_sql(const store::Table& table, const Query& query, const auth::AuthContext& who);
// " WHERE ..." (or empty) over the top-level filters, for updates and deletes.
Sql where_sql(const store::Table& table, const Query& query);

std::string quote_name(std::string_view name);

}  // namespace lunavera::rest
