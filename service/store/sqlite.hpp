#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

// A thin RAII layer over SQLite: connections, prepared statements, bound values.
namespace lunavera::store {

// A value bound to a statement parameter. Booleans bind as 0/1.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, bool>;

class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, int extended_code, const std::string& message)
        : std::runtime_error(message), code_(code), extended_code_(extended_code) {}
    int code() const { return code_; }                    // e.g. SQLITE_CONSTRAINT
    int extended_code() const { return extended_code_; }  // e.g. SQLITE_CONSTRAINT_UNIQUE

  private:
    int code_;
    int extended_code_;
};

class Statement {
  public:
    Statement(sqlite3* db, std::string_view sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, const Value& value);  // 1-based
    Statement& bind_all(std::span<const Value> values);
    // Runs to the next row: true while a row is available, false when done.
    bool step();
    // Runs to completion, ignoring any rows.
    void run();
    void reset();

    int column_count() const;
    std::string_view column_name(int index) const;
    bool is_null(int index) const;
    int column_type(int index) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, ...
    std::int64_t column_int(int index) const;
    double column_double(int index) const;
    std::string column_text(int index) const;
    std::string_view column_view(int index) const;  // valid until the next step
    int parameter_count() const;

    sqlite3_stmt* native() const { return stmt_; }

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class Connection {
  public:
    explicit Connection(const std::filesystem::path& file);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs one or more statements without parameters.
    void exec(std::string_view sql);
    Statement prepare(std::string_view sql);
    // A prepared statement kept for this connection, reset and with bindings cleared.
    // Do not nest two uses of the same text.
    Statement& cached(const std::string& sql);
    std::int64_t changes() const;
    // Runs a statement with these values and returns the first column of its first row as
    // text (e.g. an INSERT ... RETURNING id); nullopt when there is no row or it is NULL.
    std::optional<std::string> query_text(std::string_view sql, std::span<const Value> values);

    sqlite3* native() const { return db_; }
    // Bytes that json_rows may still build on this connection (lowered by StatementBounds).
    std::int64_t* build_allowance() { return &build_allowance_; }

  private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
    std::int64_t build_allowance_ = std::numeric_limits<std::int64_t>::max();
};

// While it lives, a statement on the connection stops with SQLITE_INTERRUPT once the deadline
// has passed, and with SQLITE_TOOBIG once it builds a string or row over `max_bytes` or its
// json_rows arrays have built `max_bytes` in all: one caller's read cannot hold a connection or
// the memory for long.
class StatementBounds {
  public:
    StatementBounds(Connection& connection, std::chrono::steady_clock::time_point deadline,
                    int max_bytes);
    StatementBounds(const StatementBounds&) = delete;
    StatementBounds& operator=(const StatementBounds&) = delete;
    ~StatementBounds();

  private:
    static int past_deadline(void* bounds);

    Connection& connection_;
    std::chrono::steady_clock::time_point deadline_;
    int previous_max_bytes_;
    std::int64_t previous_allowance_;
};

[[noreturn]] void throw_sqlite_error(sqlite3* db, int rc);

}  // namespace lunavera::store
