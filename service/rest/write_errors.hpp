#pragma once
// Turns the store's constraint failures into the service's error answers, so a refused write
// tells the caller which rule it broke and never shows SQL.

#include <string>

#include "http/api_error.hpp"
#include "store/catalogue.hpp"
#include "store/sqlite.hpp"

namespace lunavera::rest {

http::ApiError write_error(const store::Table& table, const store::SqliteError& error);

template <class F>
auto with_write_errors(const store::Table& table, F&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const store::SqliteError& error) {
        throw write_error(table, error);
    }
}

}  // namespace lunavera::rest
