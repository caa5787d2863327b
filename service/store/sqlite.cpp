/*
 * Wraps the SQLite C API in owning classes. Connection holds a database handle and a cache of
 * prepared statements, and Statement holds one compiled statement tied to that handle.
 * StatementBounds limits time and size on a connection for as long as it lives. Failing calls
 * throw SqliteError carrying the primary and extended result codes, and cached statements are
 * finalised before their connection closes.
 */
#include "store/sqlite.hpp"

#include <utility>

namespace lunavera::store {

void throw_sqlite_error(sqlite3* db, int rc) {
    // Extended codes keep the primary code in their low byte, so masking with 0xff recovers it;
    // without a handle, the code passed in serves as both.
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteError(rc & 0xff, extended, message);
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // Only the first statement in the text is compiled; any text after it is ignored.
    const int rc =
        sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
    if (rc != SQLITE_OK) throw_sqlite_error(db, rc);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement this object held is finalised before it takes over the other's.
        sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, const Value& value) {
    int rc = SQLITE_OK;
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                rc = sqlite3_bind_null(stmt_, index);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                rc = sqlite3_bind_int64(stmt_, index, v);
            } else if constexpr (std::is_same_v<V, double>) {
                rc = sqlite3_bind_double(stmt_, index, v);
            } else if constexpr (std::is_same_v<V, bool>) {
                rc = sqlite3_bind_int(stmt_, index, v ? 1 : 0);
            } else {
                // SQLITE_TRANSIENT makes SQLite copy the text, so the Value may be destroyed right
                // after binding.
                rc = sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()),
                                       SQLITE_TRANSIENT);
            }
        },
        value);
    if (rc != SQLITE_OK) throw_sqlite_error(db_, rc);
    return *this;
}

Statement& Statement::bind_all(std::span<const Value> values) {
    // Values bind to parameters 1, 2, ... in order; more values than parameters make bind throw.
    int index = 1;
    for (const auto& v : values) bind(index++, v);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Resetting leaves the statement reusable, which matters for cached statements reached again
    // after the error.
    sqlite3_reset(stmt_);
    throw_sqlite_error(db_, rc);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    // Bound values return to NULL as well, so a reused statement carries nothing over from its
    // last run.
    sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
std::string_view Statement::column_name(int index) const {
    return sqlite3_column_name(stmt_, index);
}
bool Statement::is_null(int index) const {
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}
int Statement::column_type(int index) const { return sqlite3_column_type(stmt_, index); }
std::int64_t Statement::column_int(int index) const { return sqlite3_column_int64(stmt_, index); }
double Statement::column_double(int index) const { return sqlite3_column_double(stmt_, index); }
std::string Statement::column_text(int index) const { return std::string(column_view(index)); }
std::string_view Statement::column_view(int index) const {
    // A NULL column yields a null pointer and so an empty view; the text is fetched before its
    // byte count so that the count measures that text.
    const auto* text = sqlite3_column_text(stmt_, index);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index))};
}
int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

Connection::Connection(const std::filesystem::path& file) {
    // Memory statistics take one process-wide lock on every allocation, which makes the read
    // pool's threads queue behind each other; they must be switched off before the library starts.
    static const bool memory_statistics_off = [] {
        return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    (void)memory_statistics_off;
    // NOMUTEX drops SQLite's own locking, so each connection must be used by one thread at a time;
    // EXRESCODE makes rc an extended code.
    const int rc = sqlite3_open_v2(
        file.c_str(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        // The handle can exist even when opening failed, so it is closed here.
        sqlite3_close(db_);
        throw SqliteError(rc & 0xff, rc, "cannot open database: " + message);
    }
}

Connection::~Connection() {
    // Cached statements are finalised first, because closing a handle with unfinalised statements
    // fails.
    cache_.clear();
    sqlite3_close(db_);
}

void Connection::exec(std::string_view sql) {
    const std::string text(sql);
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(rc & 0xff, sqlite3_extended_errcode(db_), message);
    }
}

Statement Connection::prepare(std::string_view sql) { return Statement(db_, sql); }

Statement& Connection::cached(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        it = cache_.emplace(sql, std::make_unique<Statement>(db_, sql)).first;
    } else {
        // A repeat use resets the existing statement; its address stays stable across rehashing
        // because the map holds it through unique_ptr.
        it->second->reset();
    }
    return *it->second;
}

std::optional<std::string> Connection::query_text(std::string_view sql,
                                                  std::span<const Value> values) {
    auto stmt = prepare(sql);
    stmt.bind_all(values);
    // Only the first row is read; the statement is finalised on return, so any further rows never
    // run.
    if (!stmt.step() || stmt.is_null(0)) return std::nullopt;
    return stmt.column_text(0);
}

StatementBounds::StatementBounds(Connection& connection,
                                 std::chrono::steady_clock::time_point deadline, int max_bytes)
    : connection_(connection),
      deadline_(deadline),
      previous_max_bytes_(sqlite3_limit(connection.native(), SQLITE_LIMIT_LENGTH, max_bytes)),
      previous_allowance_(std::exchange(*connection.build_allowance(), max_bytes)) {
    // Checked every thousand virtual-machine steps: a few microseconds apart.
    sqlite3_progress_handler(connection.native(), 1000, &StatementBounds::past_deadline, this);
}

StatementBounds::~StatementBounds() {
    // The progress handler is removed rather than restored, while the length limit and allowance
    // return to their saved values.
    sqlite3_progress_handler(connection_.native(), 0, nullptr, nullptr);
    sqlite3_limit(connection_.native(), SQLITE_LIMIT_LENGTH, previous_max_bytes_);
    *connection_.build_allowance() = previous_allowance_;
}

int StatementBounds::past_deadline(void* bounds) {
    // A nonzero return makes SQLite abandon the statement with SQLITE_INTERRUPT.
    return std::chrono::steady_clock::now() >= static_cast<StatementBounds*>(bounds)->deadline_;
}

std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }

}  // namespace lunavera::store
