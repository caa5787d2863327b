// libFuzzer target: any byte string as a REST query string on one of the tables. A malformed
// query must end in QueryError, one the catalogue refuses in ApiError; anything else (a
// crash, a leak, undefined behaviour) is a finding. The first byte picks the table and the
// caller's role, so the access rules and every embedding path are reached too.
#include "rest/query_parser.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "http/api_error.hpp"
#include "rest/sql_builder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto tables = lunavera::store::tables();
    const auto& table = tables[data[0] % tables.size()];
    lunavera::auth::AuthContext who;
    if (data[0] / tables.size() % 2 == 0) {
        who.kind = lunavera::auth::Principal::user;
        who.user_id = "u-1";
        who.role = static_cast<lunavera::auth::StaffRole>(data[0] / tables.size() / 2 % 6);
    }
    std::string_view raw(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        auto query = lunavera::rest::parse_query(raw);
        lunavera::rest::select_sql(table, query, who);
        lunavera::rest::count_sql(table, query, who);
        lunavera::rest::where_sql(table, query);
    } catch (const lunavera::rest::QueryError&) {
    } catch (const lunavera::http::ApiError&) {
    }
    return 0;
}
