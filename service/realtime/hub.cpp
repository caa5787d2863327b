/*
 * Keeps weak references to each registered Connection and its socket. It turns client text,
 * committed changes and session endings into outgoing frames for the deliver callback. Each
 * producer holds order_ throughout, so frames reach deliver in the order they were decided, while
 * mutex_ guards only the entry list.
 */
#include "realtime/hub.hpp"

#include <algorithm>
#include <utility>

namespace lunavera::realtime {

Hub::Hub(Deliver deliver) : deliver_(std::move(deliver)) {}

void Hub::add(const std::shared_ptr<Connection>& connection,
              std::weak_ptr<http::WebSocketConnection> socket) {
    std::lock_guard lock(mutex_);
    // The raw pointer is kept as the key, so remove still matches after the connection has expired
    // and lock would fail.
    entries_.push_back({connection, connection.get(), std::move(socket)});
}

void Hub::remove(const Connection* connection) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.key == connection; });
}

std::vector<Hub::Live> Hub::live() {
    std::vector<Live> out;
    std::lock_guard lock(mutex_);
    // Only expired connections are erased; an entry whose socket has closed stays until its
    // connection goes, but is skipped below.
    std::erase_if(entries_, [](const Entry& e) { return e.connection.expired(); });
    out.reserve(entries_.size());
    for (const auto& e : entries_) {
        auto connection = e.connection.lock();
        auto socket = e.socket.lock();
        if (connection && socket) out.emplace_back(std::move(connection), std::move(socket));
    }
    return out;
}

void Hub::receive(Connection& connection, const std::shared_ptr<http::WebSocketConnection>& socket,
                  std::string_view text) {
    std::lock_guard order(order_);
    std::vector<http::Outgoing> out;
    for (auto& frame : connection.on_text(text)) {
        out.push_back({socket, std::make_shared<const std::string>(std::move(frame))});
    }
    if (!out.empty()) deliver_(std::move(out));
}

void Hub::publish(const Change& change) {
    std::lock_guard order(order_);
    // Sockets that receive the same frame share one copy of it. Handed over in slices, so
    // that the first sockets are written while the rest are matched.
    constexpr std::size_t kSlice = 64;
    ChangeFrames frames(change);
    std::vector<http::Outgoing> out;
    // live takes mutex_ only briefly and returns owning pointers, so add and remove can run while
    // frames are matched.
    for (const auto& [connection, socket] : live()) {
        for (auto& frame : connection->on_change(frames)) out.push_back({socket, std::move(frame)});
        // When each connection yields one frame, 150 frames go out as 64, 64 and then 22 in the
        // final call.
        if (out.size() >= kSlice) deliver_(std::exchange(out, {}));
    }
    if (!out.empty()) deliver_(std::move(out));
}

void Hub::end_sessions(const std::vector<std::string>& sessions) {
    std::lock_guard order(order_);
    std::vector<http::Outgoing> out;
    for (const auto& [connection, socket] : live()) {
        for (auto& frame : connection->end_sessions(sessions)) {
            out.push_back({socket, std::make_shared<const std::string>(std::move(frame))});
        }
    }
    if (!out.empty()) deliver_(std::move(out));
}

std::size_t Hub::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace lunavera::realtime
