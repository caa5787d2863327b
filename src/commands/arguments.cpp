#include "arguments.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

namespace lunavera::commands {

namespace {

ArgumentError argument_error(std::string_view command, std::string_view key,
                             std::string_view reason) {
    return {"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
            "`: " + std::string(reason)};
}

// The JSON reader's wording when a text was expected and something else came.
std::string type_mismatch(const boost::json::value& value, std::string_view expected) {
    std::string what;
    switch (value.kind()) {
        case boost::json::kind::null:
            what = "null";
            break;
        case boost::json::kind::bool_:
            what = std::string("boolean `") + (value.get_bool() ? "true" : "false") + "`";
            break;
        case boost::json::kind::int64:
        case boost::json::kind::uint64:
            what = "integer `" + boost::json::serialize(value) + "`";
            break;
        case boost::json::kind::double_:
            what = "floating point `" + boost::json::serialize(value) + "`";
            break;
        case boost::json::kind::array:
            what = "sequence";
            break;
        case boost::json::kind::object:
            what = "map";
            break;
        case boost::json::kind::string:
            break;
    }
    if (value.is_string()) what = "string " + boost::json::serialize(value);
    return "invalid type: " + what + ", expected " + std::string(expected);
}

}  // namespace

std::variant<boost::json::value, ArgumentError> read_argument(std::string_view command,
                                                              std::string_view key,
                                                              const CommandRequest& request) {
    const auto* json = std::get_if<JsonPayload>(&request.payload);
    if (!json) {
        return argument_error(command, key,
                              "command " + std::string(command) + " expected a value for key " +
                                  std::string(key) + " but the IPC call used a bytes payload");
    }
    boost::system::error_code ec;
    boost::json::value payload = boost::json::parse(json->text, ec);
    // A payload that is not an object (or not JSON at all) has no keys.
    boost::json::object* object = ec ? nullptr : payload.if_object();
    boost::json::value* value = object ? object->if_contains(key) : nullptr;
    if (!value) {
        return argument_error(
            command, key,
            "command " + std::string(command) + " missing required key " + std::string(key));
    }
    return std::move(*value);
}

ArgumentError wrong_type_error(std::string_view command, std::string_view key,
                               const boost::json::value& value, std::string_view expected) {
    return argument_error(command, key, type_mismatch(value, expected));
}

std::variant<std::string, ArgumentError> read_text_argument(std::string_view command,
                                                            std::string_view key,
                                                            const CommandRequest& request) {
    auto value = read_argument(command, key, request);
    if (auto* error = std::get_if<ArgumentError>(&value)) return std::move(*error);
    const auto& json = std::get<boost::json::value>(value);
    if (!json.is_string()) return wrong_type_error(command, key, json, "a string");
    const auto& text = json.get_string();
    return std::string(text.data(), text.size());
}

}  // namespace lunavera::commands
