#include "realtime/hub.hpp"

#include <algorithm>
#include <utility>

namespace lunavera::realtime {

Hub::Hub(Deliver deliver) : deliver_(std::move(deliver)) {}

void Hub::add(const std::shared_ptr<Connection>& connection,
              std::weak_ptr<http::WebSocketConnection> socket) {
    std::lock_guard lock(mutex_);
    entries_.push_back({connection, connection.get(), std::move(socket)});
}

void Hub::remove(const Connection* connection) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.key == connection; });
}

void Hub::publish(const Change& change) {
    using Live = std::pair<std::shared_ptr<Connection>, std::shared_ptr<http::WebSocketConnection>>;
    std::vector<Live> live;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.connection.expired(); });
        live.reserve(entries_.size());
        for (const auto& e : entries_) {
            auto connection = e.connection.lock();
            auto socket = e.socket.lock();
            if (connection && socket) live.emplace_back(std::move(connection), std::move(socket));
        }
    }
    // Outside the lock; sockets that receive the same frame share one copy of it. Handed
    // over in slices, so that the first sockets are written while the rest are matched.
    constexpr std::size_t kSlice = 64;
    ChangeFrames frames(change);
    std::vector<http::Outgoing> out;
    for (const auto& [connection, socket] : live) {
        for (auto& frame : connection->on_change(frames)) out.push_back({socket, std::move(frame)});
        if (out.size() >= kSlice) deliver_(std::exchange(out, {}));
    }
    if (!out.empty()) deliver_(std::move(out));
}

std::size_t Hub::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace lunavera::realtime
