#pragma once

#include <sqlite3.h>

#include <string>

// Money is stored as unrounded doubles. SQLite's JSON functions print a REAL with 15
// significant digits, which changes amounts like 0.30000000000000004; these write the
// shortest text that reads back as the same double instead.
namespace lunavera::store {

// The subtype SQLite's JSON functions give their results and look for in their arguments.
inline constexpr unsigned int kJsonSubtype = 'J';

// The JSON text of `value`: the shortest decimal that reads back as it, "null" when it is
// not finite (JSON has no infinities).
std::string json_number(double value);

// Registers json_real(x) on a connection: a REAL as that JSON number, marked as JSON so that
// json_object() and json_group_array() embed it as it is; other values unchanged.
void register_json_real(sqlite3* db);

}  // namespace lunavera::store
