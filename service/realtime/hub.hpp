#pragma once
// Fan-out of committed changes to every open realtime socket, in commit order.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "http/router.hpp"
#include "realtime/change.hpp"
#include "realtime/connection.hpp"

namespace lunavera::realtime {

class Hub {
  public:
    // Hands one change's frames to their sockets; must keep each socket's frames in order.
    using Deliver = std::function<void(std::vector<http::Outgoing>)>;

    explicit Hub(Deliver deliver = http::send_all);

    // Registers a socket; it receives its change frames until removed.
    void add(const std::shared_ptr<Connection>& connection,
             std::weak_ptr<http::WebSocketConnection> socket);
    void remove(const Connection* connection);

    // Called by the change feed, one change at a time, in commit order.
    void publish(const Change& change);

    std::size_t size() const;

  private:
    struct Entry {
        std::weak_ptr<Connection> connection;
        const Connection* key;
        std::weak_ptr<http::WebSocketConnection> socket;
    };
    Deliver deliver_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace lunavera::realtime
