/*
 * Keeps page listeners of named events in one vector behind a mutex. listen appends a listener
 * with a rising number starting at 1, unlisten removes it by event and number, page_started drops
 * all of a window's listeners, and emit delivers a JSON message to every match.
 */
#include "event_hub.hpp"

#include <algorithm>
#include <boost/json/serialize.hpp>

namespace lunavera::commands {

bool EventHub::valid_name(std::string_view event) {
    // A name such as "app:file-saved/1" passes; an empty name, or one with a space or a dot,
    // fails.
    return !event.empty() && std::all_of(event.begin(), event.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

std::uint32_t EventHub::listen(std::string_view window_label, std::string_view event,
                               std::uint32_t callback) {
    std::lock_guard lock(mutex_);
    const auto id = next_++;
    listeners_.push_back({id, std::string(window_label), std::string(event), callback});
    return id;
}

bool EventHub::unlisten(std::string_view event, std::uint32_t id) {
    std::lock_guard lock(mutex_);
    return std::erase_if(listeners_,
                         [&](const Listener& l) { return l.id == id && l.event == event; }) > 0;
}

std::size_t EventHub::emit(std::string_view event, const std::optional<std::string>& target,
                           const boost::json::value& payload) {
    // Matches are copied under the lock and delivered after it is released, so run_page_callback
    // runs without holding mutex_.
    std::vector<Listener> reached;
    {
        std::lock_guard lock(mutex_);
        for (const auto& l : listeners_) {
            if (l.event == event && (!target || l.window_label == *target)) reached.push_back(l);
        }
    }
    for (const auto& l : reached) {
        boost::json::object message{{"event", l.event}, {"id", l.id}, {"payload", payload}};
        desktop_.run_page_callback(l.window_label, l.callback, boost::json::serialize(message));
    }
    return reached.size();
}

void EventHub::page_started(std::string_view window_label) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const Listener& l) { return l.window_label == window_label; });
}

}  // namespace lunavera::commands
