#pragma once

#include "store/sqlite.hpp"

namespace lunavera::store {

// Registers json_rows(value) on a connection: the JSON array of the values of a group, as
// json_group_array() builds it from JSON values (and NULLs), except that every byte it adds
// counts against the connection's build allowance, so that embedding rows within rows stops
// (SQLITE_TOOBIG) before it has built more than one answer may hold.
void register_json_rows(Connection& connection);

}  // namespace lunavera::store
