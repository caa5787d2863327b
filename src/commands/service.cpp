/*
 * Reads a call's JSON arguments on demand and runs ServicePlugin's command table. The payload is
 * read on first access and cached in the Call, and every typed accessor goes through value or
 * optional. A missing or ill-typed argument throws CommandFailure. handle builds one Call,
 * serializes the command body's result as the resolved answer, and turns a CommandFailure into a
 * rejection carrying its text.
 */
#include "service.hpp"

#include <boost/json/serialize.hpp>
#include <cmath>

namespace lunavera::commands {

const boost::json::object& Call::object(std::string_view key) const {
    if (!payload_) {
        // The key only shapes the error text; the payload is read once.
        auto whole = read_whole_payload(command_, key, request_);
        payload_ = std::move(whole);
    }
    // A payload that failed to read throws on this and every later access, with the text formed
    // for the first key asked.
    if (auto* error = std::get_if<ArgumentError>(&*payload_)) throw CommandFailure(error->text);
    static const boost::json::object empty;
    const auto* object = std::get<boost::json::value>(*payload_).if_object();
    // A payload that is valid JSON but not an object acts as an empty object, so every key then
    // reads as absent.
    return object ? *object : empty;
}

const boost::json::value* Call::optional(std::string_view key) const {
    const auto* value = object(key).if_contains(key);
    // A key holding null counts as absent, so optional_text and flag treat {"x": null} like a
    // missing x.
    return value && !value->is_null() ? value : nullptr;
}

const boost::json::value& Call::value(std::string_view key) const {
    // Unlike optional, a null value is present here, so text on {"x": null} fails with a
    // wrong-type error rather than a missing-key one.
    const auto* value = object(key).if_contains(key);
    if (!value) throw CommandFailure(missing_key_error(command_, key).text);
    return *value;
}

void Call::fail_type(std::string_view key, const boost::json::value& value,
                     std::string_view expected) const {
    throw CommandFailure(wrong_type_error(command_, key, value, expected).text);
}

std::string Call::text(std::string_view key) const {
    const auto& v = value(key);
    if (!v.is_string()) fail_type(key, v, "a string");
    return std::string(v.get_string());
}

std::optional<std::string> Call::optional_text(std::string_view key) const {
    const auto* v = optional(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fail_type(key, *v, "a string");
    return std::string(v->get_string());
}

double Call::number(std::string_view key) const {
    const auto& v = value(key);
    if (!v.is_number()) fail_type(key, v, "a number");
    return v.to_number<double>();
}

std::uint32_t Call::id(std::string_view key) const {
    const auto& v = value(key);
    // Accepts an integer from 0 to UINT32_MAX in any of the three JSON number kinds. 7 and 7.0
    // give 7, while -1, 7.5 and 4294967296 fail as "u32".
    if (v.is_uint64() && v.get_uint64() <= UINT32_MAX) return std::uint32_t(v.get_uint64());
    if (v.is_int64() && v.get_int64() >= 0 && v.get_int64() <= UINT32_MAX) {
        return std::uint32_t(v.get_int64());
    }
    if (v.is_double() && v.get_double() >= 0 && v.get_double() <= UINT32_MAX &&
        std::floor(v.get_double()) == v.get_double()) {
        return std::uint32_t(v.get_double());
    }
    fail_type(key, v, "u32");
}

bool Call::flag(std::string_view key, bool fallback) const {
    const auto* v = optional(key);
    if (!v) return fallback;
    if (!v->is_bool()) fail_type(key, *v, "a boolean");
    return v->get_bool();
}

std::string Call::window_label() const {
    // An absent or null `label` falls back to the window that made the call.
    return optional_text("label").value_or(request_.window_label);
}

void ServicePlugin::handle(std::string_view command, CommandRequest& request,
                           const GrantScopes& scopes) {
    const auto it = commands_.find(command);
    // An unknown command returns here without answering the responder; the dispatcher is expected
    // to have refused it through knows.
    if (it == commands_.end()) return;
    try {
        const Call call(command, request, scopes);
        request.responder.resolve_json(boost::json::serialize(it->second(call)));
    } catch (const CommandFailure& failure) {
        // Only CommandFailure becomes a rejection here; other exceptions leave handle.
        request.responder.reject_text(failure.what());
    }
}

}  // namespace lunavera::commands
