/*
 * Builds a per-user row filter for realtime. It checks select access on every catalogue table
 * once, up front, and returns a closure that says whether one row of a named table may be sent.
 * Tables allowed with all rows pass every row; other allowed tables pass only rows whose string id
 * equals the user's id.
 */
#include "realtime/read_access.hpp"

#include <algorithm>
#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "access/policy.hpp"
#include "store/catalogue.hpp"

namespace lunavera::realtime {

Reader read_access(const auth::AuthContext& who) {
    struct Readable {
        std::string_view table;
        access::Rows rows;
    };
    std::vector<Readable> readable;
    for (const auto& table : store::tables()) {
        std::vector<std::string> columns;
        for (const auto& column : table.columns) columns.emplace_back(column.name);
        const auto decision = access::check(who, table.name, access::Action::select, columns);
        if (decision.allowed) readable.push_back({table.name, decision.rows});
    }
    return [readable = std::move(readable), user = who.user_id](std::string_view table,
                                                                const boost::json::object& row) {
        auto it = std::find_if(readable.begin(), readable.end(),
                               [&](const Readable& r) { return r.table == table; });
        // A table refused when the filter was built, or not in the catalogue at all, is never
        // readable.
        if (it == readable.end()) return false;
        if (it->rows == access::Rows::all) return true;
        const auto* id = row.if_contains("id");
        return id && id->is_string() && id->get_string() == user;
    };
}

}  // namespace lunavera::realtime
