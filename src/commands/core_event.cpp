// event: named events between the pages and the shell.
//   listen {event, handler} → the listener's number; `handler` is the page's callback number
//   unlisten {event, eventId} → null
//   emit {event, payload?} → null; every listener of the event receives
//                            {"event", "id", "payload"}
//   emit_to {target, event, payload?} → null; only the listeners of the window `target`
#include "core_services.hpp"
#include "service.hpp"

namespace lunavera::commands {

namespace {

using boost::json::value;

std::string event_name(const Call& call) {
    auto event = call.text("event");
    if (!EventHub::valid_name(event)) {
        throw CommandFailure(
            "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    }
    return event;
}

value payload(const Call& call) {
    const auto* p = call.optional("payload");
    return p ? *p : value();
}

}  // namespace

std::unique_ptr<Plugin> make_event_service(const CoreParts& parts) {
    auto events = parts.events;
    CommandTable table;
    table["listen"] = [events](const Call& call) -> value {
        const auto event = event_name(call);
        return value(events->listen(call.request().window_label, event, call.id("handler")));
    };
    table["unlisten"] = [events](const Call& call) -> value {
        const auto event = event_name(call);
        const auto id = call.id("eventId");
        if (!events->unlisten(event, id)) {
            throw CommandFailure("no listener " + std::to_string(id) + " of event " + event);
        }
        return value();
    };
    table["emit"] = [events](const Call& call) -> value {
        events->emit(event_name(call), std::nullopt, payload(call));
        return value();
    };
    table["emit_to"] = [events](const Call& call) -> value {
        const auto target = call.text("target");
        events->emit(event_name(call), target, payload(call));
        return value();
    };
    return std::make_unique<ServicePlugin>("event", std::move(table));
}

}  // namespace lunavera::commands
