/*
 * Serves every read and write of the service over one SQLite file, using one writer connection
 * guarded by a mutex and a pool of reader connections lent to one caller at a time. Each write
 * runs in a BEGIN IMMEDIATE transaction. When the process consumes the change feed, the
 * _change_log rows written in that transaction are read and deleted before COMMIT, then passed to
 * subscribers afterwards. Construction applies migrations on the writer before any reader opens.
 * poll_external_changes uses data_version to notice commits by other processes and drains them
 * through an empty write.
 */
#include "store/store.hpp"

#include <sodium.h>

#include <boost/json.hpp>
#include <chrono>
#include <iostream>

#include "store/catalogue.hpp"
#include "store/exact_json.hpp"
#include "store/json_number.hpp"
#include "store/json_rows.hpp"
#include "store/migrations.hpp"
#include "store/row_json.hpp"
#include "store/timestamp.hpp"

namespace lunavera::store {

namespace {

void sql_uuid_v4(sqlite3_context* context, int, sqlite3_value**) {
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // Sets the version nibble to 4 and the top variant bits to 10, as random UUIDs require.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    char out[36];
    int p = 0;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout. That makes 32 hex digits
        // plus 4 hyphens, 36 characters in all, so no terminator is written.
        if (i == 4 || i == 6 || i == 8 || i == 10) out[p++] = '-';
        out[p++] = kHex[b[i] >> 4];
        out[p++] = kHex[b[i] & 0x0f];
    }
    sqlite3_result_text(context, out, 36, SQLITE_TRANSIENT);
}

void sql_now_utc(sqlite3_context* context, int, sqlite3_value**) {
    const auto text = format_timestamp(std::chrono::system_clock::now());
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The user id of the running write (NULL outside a write or for anon).
void sql_auth_uid(sqlite3_context* context, int, sqlite3_value**) {
    // The pointer is read on each call, so the writer sees whichever user the current write set.
    // Readers are registered with null and always get NULL.
    const auto* user = static_cast<const std::string*>(sqlite3_user_data(context));
    if (!user || user->empty()) {
        sqlite3_result_null(context);
    } else {
        sqlite3_result_text(context, user->data(), static_cast<int>(user->size()),
                            SQLITE_TRANSIENT);
    }
}

void register_functions(Connection& connection, const std::string* current_user) {
    auto* db = connection.native();
    // None of these functions is marked deterministic, so SQLite evaluates uuid_v4 and now_utc
    // anew on each call.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "uuid_v4", 0, flags, nullptr, sql_uuid_v4, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_function_v2(db, "now_utc", 0, flags, nullptr, sql_now_utc, nullptr,
                                        nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_create_function_v2(db, "auth_uid", 0, flags,
                                        const_cast<std::string*>(current_user), sql_auth_uid,
                                        nullptr, nullptr, nullptr);
    }
    // The chain stops at the first failed registration and throws with that code.
    if (rc != SQLITE_OK) throw_sqlite_error(db, rc);
    register_json_real(db);
    register_json_rows(connection);
}

boost::json::object parse_object(std::string_view text) {
    // An empty view, as a NULL column gives, or text that is not a JSON object yields an empty
    // object; the old_record of an INSERT, for example, ends up empty.
    if (text.empty()) return {};
    boost::system::error_code ec;
    auto value = parse_json_exactly(text, ec);
    if (ec || !value.is_object()) return {};
    return std::move(value.as_object());
}

}  // namespace

std::unique_ptr<Connection> Store::open_connection(bool writer) {
    auto connection = std::make_unique<Connection>(file_);
    // busy_timeout first, so that the pragmas below wait for other processes too.
    sqlite3_busy_timeout(connection->native(), 10'000);
    // Only the writer sets WAL, since that journal mode is kept in the database file. foreign_keys
    // and synchronous apply per connection, so every connection sets them.
    if (writer) connection->exec("PRAGMA journal_mode=WAL");
    connection->exec("PRAGMA foreign_keys=ON");
    connection->exec("PRAGMA synchronous=FULL");
    register_functions(*connection, writer ? &current_user_ : nullptr);
    return connection;
}

Store::Store(std::filesystem::path file, StoreOptions options)
    : file_(std::move(file)), options_(options) {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    writer_ = open_connection(true);
    apply_migrations(*writer_);
    if (options_.consume_changes) {
        // Changes left by earlier runs have no listener any more.
        writer_->exec("DELETE FROM _change_log");
    }
    {
        // coalesce gives 0 on an empty log, so the first take_changes reads every row after id 0.
        auto stmt = writer_->prepare("SELECT coalesce(max(id), 0) FROM _change_log");
        if (stmt.step()) last_change_ = stmt.column_int(0);
    }
    {
        // This is the baseline that poll_external_changes compares against.
        auto stmt = writer_->prepare("PRAGMA data_version");
        if (stmt.step()) data_version_ = stmt.column_int(0);
    }
    // At least one reader is opened, so a read_connections of 0 still gives 1.
    for (int i = 0; i < std::max(1, options_.read_connections); ++i) {
        idle_readers_.push_back(open_connection(false));
    }
}

Store::~Store() = default;

void Store::read_impl(const std::function<void(Connection&)>& body) {
    std::unique_ptr<Connection> connection;
    {
        std::unique_lock lock(read_mutex_);
        read_available_.wait(lock, [this] { return !idle_readers_.empty(); });
        connection = std::move(idle_readers_.back());
        idle_readers_.pop_back();
    }
    struct Return {
        Store& store;
        std::unique_ptr<Connection>& connection;
        // Runs even when body throws. A transaction body left open is rolled back with errors
        // ignored, so the connection returns to the pool outside any transaction; one waiting
        // reader is then woken.
        ~Return() {
            if (!sqlite3_get_autocommit(connection->native())) {
                try {
                    connection->exec("ROLLBACK");
                } catch (...) {
                }
            }
            {
                std::lock_guard lock(store.read_mutex_);
                store.idle_readers_.push_back(std::move(connection));
            }
            store.read_available_.notify_one();
        }
    } give_back{*this, connection};
    body(*connection);
}

void Store::write_impl(const auth::AuthContext& who, const std::function<void(Connection&)>& body) {
    // The lock is held to the end, publish included, so subscribers run while writes are blocked.
    // A subscriber that wrote to the store would wait on this same non-recursive mutex.
    std::lock_guard lock(write_mutex_);
    current_user_ = who.is_user() ? who.user_id : std::string();
    std::vector<Change> changes;
    try {
        // IMMEDIATE takes the write lock at the start, so another process's writer is waited for
        // here under the busy timeout rather than partway through body.
        writer_->exec("BEGIN IMMEDIATE");
        body(*writer_);
        if (options_.consume_changes) changes = take_changes(*writer_);
        writer_->exec("COMMIT");
    } catch (...) {
        // A failed BEGIN leaves no transaction. After body, take_changes or COMMIT threw, one may
        // still be open.
        if (!sqlite3_get_autocommit(writer_->native())) {
            try {
                writer_->exec("ROLLBACK");
            } catch (...) {
            }
        }
        current_user_.clear();
        throw;
    }
    current_user_.clear();
    if (!changes.empty()) {
        // Updated only after COMMIT succeeded. A rolled-back write restores the deleted log rows
        // and leaves last_change_ as it was, so those rows are taken again next time.
        last_change_ = changes.back().id;
        publish(changes);
    }
}

// Reads the feed rows after the last published one, in order, and removes them; called
// inside the write transaction so that the removal commits with the changes.
std::vector<Change> Store::take_changes(Connection& connection) {
    std::vector<Change> changes;
    auto& select = connection.cached(
        "SELECT id, table_name, type, record, old_record, created_at FROM _change_log "
        "WHERE id > ? ORDER BY id");
    select.bind(1, last_change_);
    while (select.step()) {
        Change change;
        change.id = select.column_int(0);
        change.table = select.column_text(1);
        change.type = select.column_text(2);
        const auto* table = find_table(change.table);
        // Rows of a table that find_table does not know keep an empty record and old_record.
        if (table) {
            change.record = typed_row(*table, parse_object(select.column_view(3)));
            change.old_record = typed_row(*table, parse_object(select.column_view(4)));
        }
        change.commit_timestamp = select.column_text(5);
        changes.push_back(std::move(change));
    }
    select.reset();
    if (!changes.empty()) {
        // Deletes every row up to the last id taken, inside the same transaction, so the removal
        // commits or rolls back together with the change.
        auto& prune = connection.cached("DELETE FROM _change_log WHERE id <= ?");
        prune.bind(1, changes.back().id);
        prune.run();
    }
    return changes;
}

void Store::publish(const std::vector<Change>& changes) {
    std::vector<Subscriber> targets;
    {
        std::lock_guard lock(subscribers_mutex_);
        // Subscribers are copied under the lock and called without it, so one of them may
        // subscribe or unsubscribe without deadlocking.
        for (const auto& [id, subscriber] : subscribers_) targets.push_back(subscriber);
    }
    for (const auto& change : changes) {
        for (const auto& subscriber : targets) {
            try {
                subscriber(change);
            } catch (const std::exception& error) {
                // A failing subscriber is logged and skipped, so the rest still receive the
                // change.
                std::cerr << "change subscriber failed: " << error.what() << '\n';
            }
        }
    }
}

std::size_t Store::subscribe(Subscriber subscriber) {
    std::lock_guard lock(subscribers_mutex_);
    // Ids start at 1 and are never reused; erasing an unknown id does nothing.
    const auto id = next_subscriber_++;
    subscribers_.emplace(id, std::move(subscriber));
    return id;
}

void Store::unsubscribe(std::size_t id) {
    std::lock_guard lock(subscribers_mutex_);
    subscribers_.erase(id);
}

void Store::poll_external_changes() {
    if (!options_.consume_changes) return;
    {
        // writer_ and data_version_ belong to the write lock, which is released before write()
        // below takes it again.
        std::lock_guard lock(write_mutex_);
        auto& stmt = writer_->cached("PRAGMA data_version");
        std::int64_t version = data_version_;
        if (stmt.step()) version = stmt.column_int(0);
        stmt.reset();
        // This connection's own commits leave data_version unchanged, so only commits by other
        // connections get past here.
        if (version == data_version_) return;
        data_version_ = version;
    }
    // Another process committed: drain its changes through an empty write.
    write(auth::AuthContext::anonymous(), [](Connection&) {});
}

}  // namespace lunavera::store
