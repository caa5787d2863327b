#include "realtime/hub.hpp"

#include <algorithm>
#include <utility>

namespace lunavera::realtime {

void Hub::add(const std::shared_ptr<Connection>& connection, Send send) {
    std::lock_guard lock(mutex_);
    entries_.push_back({connection, connection.get(), std::move(send)});
}

void Hub::remove(const Connection* connection) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const Entry& e) { return e.key == connection; });
}

void Hub::publish(const Change& change) {
    std::vector<std::pair<std::shared_ptr<Connection>, Send>> live;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [](const Entry& e) { return e.connection.expired(); });
        live.reserve(entries_.size());
        for (const auto& e : entries_) {
            if (auto c = e.connection.lock()) live.emplace_back(std::move(c), e.send);
        }
    }
    // Sending happens outside the lock: a socket's send only queues the frame.
    for (const auto& [connection, send] : live) {
        for (auto& frame : connection->on_change(change)) send(std::move(frame));
    }
}

std::size_t Hub::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace lunavera::realtime
