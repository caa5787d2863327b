#pragma once
// Fan-out of committed changes to every open realtime socket, in commit order.

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "http/router.hpp"
#include "realtime/change.hpp"
#include "realtime/connection.hpp"

namespace lunavera::realtime {

class Hub {
  public:
    // Hands frames to their sockets; must keep each socket's frames in the order of the calls.
    using Deliver = std::function<void(std::vector<http::Outgoing>)>;

    explicit Hub(Deliver deliver = http::send_all);

    // Registers a socket; it receives its change frames until removed.
    void add(const std::shared_ptr<Connection>& connection,
             std::weak_ptr<http::WebSocketConnection> socket);
    void remove(const Connection* connection);

    // One text frame from a socket; the answers go out through the same hand-off as the
    // changes, so a change committed while a join is answered follows its reply.
    void receive(Connection& connection, const std::shared_ptr<http::WebSocketConnection>& socket,
                 std::string_view text);
    // Called by the change feed, one change at a time, in commit order.
    void publish(const Change& change);
    // Ends the channels of signed-out sessions on every socket.
    void end_sessions(const std::vector<std::string>& sessions);

    std::size_t size() const;

  private:
    struct Entry {
        std::weak_ptr<Connection> connection;
        const Connection* key;
        std::weak_ptr<http::WebSocketConnection> socket;
    };
    using Live = std::pair<std::shared_ptr<Connection>, std::shared_ptr<http::WebSocketConnection>>;
    std::vector<Live> live();

    Deliver deliver_;
    // Held across each answer, change and ending, so that their frames are handed over in the
    // order they were decided.
    std::mutex order_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace lunavera::realtime
