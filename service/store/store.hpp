#pragma once

#include <boost/json/object.hpp>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "auth/auth_context.hpp"
#include "store/sqlite.hpp"

namespace lunavera::store {

// One committed row change of a published table, as the change feed hands it on.
struct Change {
    std::int64_t id = 0;  // position in the feed; increases in commit order
    std::string table;
    std::string type;                // "INSERT", "UPDATE" or "DELETE"
    boost::json::object record;      // the row after the change (empty for DELETE)
    boost::json::object old_record;  // the row before it (empty for INSERT)
    std::string commit_timestamp;    // ISO-8601 UTC
};

struct StoreOptions {
    // The serving process consumes the change feed (and prunes it); command-line
    // processes leave their changes for it to pick up.
    bool consume_changes = false;
    int read_connections = 4;
};

// The one store through which every read and write of the service passes.
// Writes are serialised on one connection; reads use a small pool.
class Store {
  public:
    explicit Store(std::filesystem::path file, StoreOptions options = {});
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    // Runs fn(Connection&) on a read connection (its own snapshot when fn opens a
    // transaction; each statement is consistent on its own otherwise).
    template <class F>
    auto read(F&& fn) -> std::invoke_result_t<F&, Connection&> {
        return run_returning(
            fn, [this](const std::function<void(Connection&)>& body) { read_impl(body); });
    }

    // Runs fn(Connection&) inside one serialised write transaction (BEGIN IMMEDIATE ...
    // COMMIT; rolled back when fn throws). `who` is the caller: SQL sees its user id as
    // auth_uid(). After the commit the changes it made reach the subscribers, in order.
    template <class F>
    auto write(const auth::AuthContext& who, F&& fn) -> std::invoke_result_t<F&, Connection&> {
        return run_returning(fn, [this, &who](const std::function<void(Connection&)>& body) {
            write_impl(who, body);
        });
    }

    using Subscriber = std::function<void(const Change&)>;
    // Subscribers run on the writing thread right after each commit, one change at a time
    // in commit order; they must be quick and must not write to the store.
    std::size_t subscribe(Subscriber subscriber);
    void unsubscribe(std::size_t id);

    // Picks up commits made by other processes (the command line) and hands their changes
    // to the subscribers. The serving process calls this every ~200 ms.
    void poll_external_changes();

    const std::filesystem::path& file() const { return file_; }

  private:
    template <class F, class Runner>
    static auto run_returning(F& fn, Runner&& runner) -> std::invoke_result_t<F&, Connection&> {
        using R = std::invoke_result_t<F&, Connection&>;
        if constexpr (std::is_void_v<R>) {
            runner([&](Connection& c) { fn(c); });
        } else {
            std::optional<R> result;
            runner([&](Connection& c) { result.emplace(fn(c)); });
            return std::move(*result);
        }
    }

    void read_impl(const std::function<void(Connection&)>& body);
    void write_impl(const auth::AuthContext& who, const std::function<void(Connection&)>& body);
    std::vector<Change> take_changes(Connection& connection);
    void publish(const std::vector<Change>& changes);
    std::unique_ptr<Connection> open_connection(bool writer);

    std::filesystem::path file_;
    StoreOptions options_;

    std::mutex write_mutex_;
    std::unique_ptr<Connection> writer_;
    std::string current_user_;  // auth_uid() of the running write
    std::int64_t last_change_ = 0;
    std::int64_t data_version_ = -1;

    std::mutex read_mutex_;
    std::condition_variable read_available_;
    std::vector<std::unique_ptr<Connection>> idle_readers_;

    std::mutex subscribers_mutex_;
    std::map<std::size_t, Subscriber> subscribers_;
    std::size_t next_subscriber_ = 1;
};

}  // namespace lunavera::store
