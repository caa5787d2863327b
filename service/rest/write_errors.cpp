/*
 * Translates an SQLite failure during a write on a table into an ApiError shaped like the hosted
 * database's errors. Constraint failures are told apart by extended code, an ON CONFLICT target
 * mismatch by message text, and a busy or locked store by primary code. Anything else becomes an
 * internal error.
 */
#include "rest/write_errors.hpp"

#include <sqlite3.h>

namespace lunavera::rest {

namespace {

// SQLite names the failing column as "table.column" after the last ": ".
std::string failing_column(const std::string& message) {
    // For example, "UNIQUE constraint failed: products.sku" yields sku, and for a composite key
    // "products.a, products.b" yields a; a message with no ": " gives an empty name.
    auto colon = message.rfind(": ");
    if (colon == std::string::npos) return "";
    std::string subject = message.substr(colon + 2);
    auto dot = subject.find('.');
    subject = dot == std::string::npos ? subject : subject.substr(dot + 1);
    auto comma = subject.find(',');
    return comma == std::string::npos ? subject : subject.substr(0, comma);
}

}  // namespace

http::ApiError write_error(const store::Table& table, const store::SqliteError& error) {
    using http::ApiError;
    const std::string name(table.name);
    const std::string message = error.what();
    switch (error.extended_code()) {
        // Unique and primary-key violations both become 23505 conflicts naming the first failing
        // column.
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: {
            std::string column = failing_column(message);
            return ApiError::conflict("23505",
                                      "duplicate key value violates unique constraint \"" + name +
                                          "_" + column + "_key\"",
                                      "Key (" + column + ") already exists.");
        }
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            return ApiError::conflict(
                "23503",
                "insert, update or delete on table \"" + name +
                    "\" violates a foreign key constraint",
                "A linked row is missing, or other rows still link to this one.");
        case SQLITE_CONSTRAINT_NOTNULL:
            return ApiError::bad_request(
                "23502", "null value in column \"" + failing_column(message) + "\" of relation \"" +
                             name + "\" violates not-null constraint");
        case SQLITE_CONSTRAINT_CHECK:
            return ApiError::bad_request(
                "23514", "new row for relation \"" + name + "\" violates check constraint",
                "A value is outside what the column accepts.");
        case SQLITE_CONSTRAINT_DATATYPE:
            return ApiError::bad_request(
                "22P02", "invalid input value for a column of relation \"" + name + "\"");
        case SQLITE_CONSTRAINT_TRIGGER:
            // Trigger failures pass the store's message through as it is.
            return ApiError::bad_request("P0001", message);
        default:
            break;
    }
    // Reached only when no extended code matched: an on_conflict target that is not a unique key.
    if (message.find("ON CONFLICT clause does not match") != std::string::npos) {
        return ApiError::bad_request(
            "42P10",
            "there is no unique or exclusion constraint matching the ON CONFLICT specification",
            std::nullopt, "Name a key column of \"" + name + "\" in on_conflict.");
    }
    // A busy or locked store becomes a 503, telling the client to try again.
    if (error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED) {
        return ApiError(503, "55P03", "the store is busy; try again");
    }
    return ApiError::internal("the store could not complete the write");
}

}  // namespace lunavera::rest
