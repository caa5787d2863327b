#pragma once
// Page listeners of named events and their delivery. A listener belongs to the page that
// registered it: when a window loads a new page, the old page's listeners go with it.

#include <boost/json/value.hpp>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_services.hpp"

namespace lunavera::commands {

class EventHub {
  public:
    explicit EventHub(DesktopLayer& desktop) : desktop_(desktop) {}

    // Letters, digits, "-", "/", ":" and "_", at least one.
    static bool valid_name(std::string_view event);

    // The listener's number, by which it is removed.
    std::uint32_t listen(std::string_view window_label, std::string_view event,
                         std::uint32_t callback);
    // False when no listener of that event has that number.
    bool unlisten(std::string_view event, std::uint32_t id);
    // Runs the callback of every listener of the event (only those of `target`'s window, when
    // given) with {"event", "id", "payload"}; answers how many were reached.
    std::size_t emit(std::string_view event, const std::optional<std::string>& target,
                     const boost::json::value& payload);
    void page_started(std::string_view window_label);

  private:
    struct Listener {
        std::uint32_t id;
        std::string window_label;
        std::string event;
        std::uint32_t callback;
    };
    DesktopLayer& desktop_;
    std::mutex mutex_;
    std::uint32_t next_ = 1;
    std::vector<Listener> listeners_;
};

}  // namespace lunavera::commands
