// app: what the program is.
//   name, version, identifier → text, as the configuration names them
//   platform_version → text: the versions of the toolkit and the web view underneath
//   bundle_type → null: the program does not know the package it was installed from
//   supports_multiple_windows → true
//   register_listener {event, handler} → null; remove_listener {event, handler} → null.
//     The program raises no application event of its own, so registered handlers are kept
//     until removed but never called.
#include <algorithm>
#include <mutex>
#include <tuple>

#include "core_services.hpp"
#include "service.hpp"

namespace lunavera::commands {

namespace {

using boost::json::value;

struct AppListeners {
    std::mutex mutex;
    std::vector<std::tuple<std::string, std::string, std::uint32_t>> entries;
};

}  // namespace

std::unique_ptr<Plugin> make_app_service(const CoreParts& parts) {
    const auto identity = parts.identity;
    auto listeners = std::make_shared<AppListeners>();
    CommandTable table;
    table["name"] = [identity](const Call&) { return value(identity.name); };
    table["version"] = [identity](const Call&) { return value(identity.version); };
    table["identifier"] = [identity](const Call&) { return value(identity.identifier); };
    table["platform_version"] = [identity](const Call&) {
        return value(identity.platform_version);
    };
    table["bundle_type"] = [](const Call&) { return value(); };
    table["supports_multiple_windows"] = [](const Call&) { return value(true); };
    table["register_listener"] = [listeners](const Call& call) -> value {
        auto entry =
            std::make_tuple(call.request().window_label, call.text("event"), call.id("handler"));
        std::lock_guard lock(listeners->mutex);
        listeners->entries.push_back(std::move(entry));
        return value();
    };
    table["remove_listener"] = [listeners](const Call& call) -> value {
        const auto entry =
            std::make_tuple(call.request().window_label, call.text("event"), call.id("handler"));
        std::lock_guard lock(listeners->mutex);
        if (std::erase(listeners->entries, entry) == 0) {
            throw CommandFailure("no such listener of " + std::get<1>(entry));
        }
        return value();
    };
    return std::make_unique<ServicePlugin>("app", std::move(table));
}

}  // namespace lunavera::commands
