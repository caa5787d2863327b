#pragma once
// Fan-out of committed changes to every open realtime socket, in commit order.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "realtime/change.hpp"
#include "realtime/connection.hpp"

namespace lunavera::realtime {

class Hub {
  public:
    using Send = std::function<void(std::string)>;

    // Registers a socket; it receives its change frames through `send` until removed.
    void add(const std::shared_ptr<Connection>& connection, Send send);
    void remove(const Connection* connection);

    // Called by the change feed, one change at a time, in commit order.
    void publish(const Change& change);

    std::size_t size() const;

  private:
    struct Entry {
        std::weak_ptr<Connection> connection;
        const Connection* key;
        Send send;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace lunavera::realtime
