#include "store/json_number.hpp"

#include <charconv>
#include <cmath>

#include "store/sqlite.hpp"

namespace lunavera::store {

namespace {

// Room for the longest shortest form, e.g. "-2.2250738585072014e-308".
using NumberBuffer = char[32];

// Writes the text of a finite value and returns its length.
int write_number(double value, NumberBuffer& out) {
    const auto result = std::to_chars(out, out + sizeof out, value);
    return static_cast<int>(result.ptr - out);
}

void sql_json_real(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_value* value = argv[0];
    if (sqlite3_value_type(value) != SQLITE_FLOAT) {
        sqlite3_result_value(context, value);
        return;
    }
    const double number = sqlite3_value_double(value);
    if (!std::isfinite(number)) {
        sqlite3_result_null(context);
        return;
    }
    NumberBuffer text;
    sqlite3_result_text(context, text, write_number(number, text), SQLITE_TRANSIENT);
    sqlite3_result_subtype(context, kJsonSubtype);
}

}  // namespace

std::string json_number(double value) {
    if (!std::isfinite(value)) return "null";
    NumberBuffer text;
    return std::string(text, static_cast<std::size_t>(write_number(value, text)));
}

void register_json_real(sqlite3* db) {
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
#ifdef SQLITE_RESULT_SUBTYPE
    // Newer SQLite may drop (or refuse) a subtype from a function not declared to set one.
    flags |= SQLITE_RESULT_SUBTYPE;
#endif
    const int rc = sqlite3_create_function_v2(db, "json_real", 1, flags, nullptr, sql_json_real,
                                              nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw_sqlite_error(db, rc);
}

}  // namespace lunavera::store
