#pragma once
// What one REST request may cost: how long its statements may run and how large the answer
// they build may grow, so that one caller's read cannot stall the service for everyone else.

#include <chrono>
#include <cstddef>

#include "http/api_error.hpp"
#include "store/store.hpp"

namespace lunavera::rest {

struct AnswerBounds {
    std::chrono::milliseconds statement_timeout{8000};  // the hosted service's, signed in
    std::size_t max_bytes = 32 * 1024 * 1024;
};

http::ApiError statement_timeout();                           // 500, 57014
http::ApiError answer_too_large(const AnswerBounds& bounds);  // 500, 54000
http::ApiError nested_too_deeply();                           // 400, PGRST100

// SQLite's parser has a fixed stack: a select or filter nested deeper than it can hold.
bool is_parser_overflow(const store::SqliteError& error);

// Runs fn(connection) with the bounds set on it; a statement stopped by them is answered with
// the errors above.
template <class F>
auto within_bounds(store::Connection& connection, const AnswerBounds& bounds, F& fn)
    -> decltype(fn(connection)) {
    store::StatementBounds set(connection,
                               std::chrono::steady_clock::now() + bounds.statement_timeout,
                               static_cast<int>(bounds.max_bytes));
    try {
        return fn(connection);
    } catch (const store::SqliteError& error) {
        if (error.code() == SQLITE_INTERRUPT) throw statement_timeout();
        if (error.code() == SQLITE_TOOBIG) throw answer_too_large(bounds);
        if (is_parser_overflow(error)) throw nested_too_deeply();
        throw;
    }
}

template <class F>
auto bounded_read(store::Store& store, const AnswerBounds& bounds, F&& fn) {
    return store.read([&](store::Connection& c) { return within_bounds(c, bounds, fn); });
}

template <class F>
auto bounded_write(store::Store& store, const auth::AuthContext& who, const AnswerBounds& bounds,
                   F&& fn) {
    return store.write(who, [&](store::Connection& c) { return within_bounds(c, bounds, fn); });
}

}  // namespace lunavera::rest
