/*
 * Provides json_rows, an aggregate SQL function. step appends each JSON value (or null) to a
 * std::string kept in SQLite's per-group aggregate memory, and finish closes the array and returns
 * it with the JSON subtype. Each appended value also subtracts its length plus one from a counter
 * that the function's user data points to (the connection's build allowance), and a step that
 * drives the counter below zero fails the query as too big.
 */
#include "store/json_rows.hpp"

#include <memory>
#include <string>

#include "store/json_number.hpp"

namespace lunavera::store {

namespace {

// Lives in SQLite's zeroed aggregate memory: `started` tells whether `text` was built there.
struct Rows {
    // sqlite3_aggregate_context zero-fills its memory when it first allocates it, so `started`
    // reads false until step constructs the string in `storage`.
    bool started;
    alignas(std::string) unsigned char storage[sizeof(std::string)];
    std::string& text() { return *std::launder(reinterpret_cast<std::string*>(storage)); }
};

void step(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_value* value = argv[0];
    const bool null = sqlite3_value_type(value) == SQLITE_NULL;
    // Only values with the JSON subtype are accepted, such as results of json_object or json_real,
    // because their text is appended as it is, without quoting.
    if (!null && sqlite3_value_subtype(value) != kJsonSubtype) {
        sqlite3_result_error(context, "json_rows takes JSON values", -1);
        return;
    }
    auto* rows = static_cast<Rows*>(sqlite3_aggregate_context(context, sizeof(Rows)));
    if (!rows) {
        sqlite3_result_error_nomem(context);
        return;
    }
    if (!rows->started) {
        // The string starts as "[", so a size above 1 below means a value is already there and the
        // next one needs a comma before it.
        std::construct_at(reinterpret_cast<std::string*>(rows->storage), "[");
        rows->started = true;
    }
    const auto* text = null ? "null" : reinterpret_cast<const char*>(sqlite3_value_text(value));
    const auto size = null ? 4 : sqlite3_value_bytes(value);
    // The extra 1 counts the comma or bracket that goes with each value; the counter is reduced
    // before the size check, so the step that crosses zero is refused and appends nothing.
    auto* allowance = static_cast<std::int64_t*>(sqlite3_user_data(context));
    *allowance -= size + 1;
    if (*allowance < 0) {
        sqlite3_result_error_toobig(context);
        return;
    }
    std::string& out = rows->text();
    if (out.size() > 1) out.push_back(',');
    out.append(text, static_cast<std::size_t>(size));
}

// Also called to clean up after an error, so it always ends the string's life.
void finish(sqlite3_context* context) {
    // Size 0 asks for the existing memory without allocating any; it is null when step never ran,
    // as for an empty group, which yields "[]".
    auto* rows = static_cast<Rows*>(sqlite3_aggregate_context(context, 0));
    if (!rows || !rows->started) {
        sqlite3_result_text(context, "[]", 2, SQLITE_STATIC);
    } else {
        std::string& out = rows->text();
        out.push_back(']');
        sqlite3_result_text64(context, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        // SQLITE_TRANSIENT has SQLite copy the text, so the string can be destroyed here; clearing
        // `started` stops a second call from destroying it again.
        std::destroy_at(&out);
        rows->started = false;
    }
    sqlite3_result_subtype(context, kJsonSubtype);
}

}  // namespace

void register_json_rows(Connection& connection) {
    int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
#ifdef SQLITE_RESULT_SUBTYPE
    flags |= SQLITE_RESULT_SUBTYPE;
#endif
    const int rc =
        sqlite3_create_function_v2(connection.native(), "json_rows", 1, flags,
                                   connection.build_allowance(), nullptr, step, finish, nullptr);
    if (rc != SQLITE_OK) throw_sqlite_error(connection.native(), rc);
}

}  // namespace lunavera::store
