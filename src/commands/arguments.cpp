/*
 * Turns a call's JSON payload into named argument values and builds the error texts the page
 * receives when that fails. read_text_argument calls read_argument, which calls
 * read_whole_payload, which calls parse_payload. Each layer passes an earlier ArgumentError up
 * unchanged and adds one check of its own: JSON rather than bytes, a successful parse, an object
 * holding the key, then the string kind. Every error goes through argument_error, so all share one
 * shape.
 */
#include "arguments.hpp"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <boost/json/stream_parser.hpp>
#include <boost/json/value.hpp>

namespace lunavera::commands {

namespace {

// Example: key "path", command "read" and reason "x" give "invalid args `path` for command `read`:
// x".
ArgumentError argument_error(std::string_view command, std::string_view key,
                             std::string_view reason) {
    return {"invalid args `" + std::string(key) + "` for command `" + std::string(command) +
            "`: " + std::string(reason)};
}

}  // namespace

// The JSON reader's wording when one kind was expected and something else came.
std::string type_mismatch(const boost::json::value& value, std::string_view expected) {
    // Numbers appear serialised in backticks, while arrays and objects are named only by kind.
    // Example: the integer 5 with expected "a map" gives "invalid type: integer `5`, expected a
    // map".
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
    // The string case is left empty in the switch and filled here with the serialised, quoted
    // text, so "abc" shows as string "abc" with its JSON quotes.
    if (value.is_string()) what = "string " + boost::json::serialize(value);
    return "invalid type: " + what + ", expected " + std::string(expected);
}

// finish runs only after a clean write; it reports a document that stopped before it was complete,
// such as "{". release is reached only when both steps succeed.
std::variant<boost::json::value, std::string> parse_payload(std::string_view text) {
    boost::json::stream_parser parser;
    boost::system::error_code ec;
    // read is the number of characters the parser took before stopping, which places the error.
    const std::size_t read = parser.write(text.data(), text.size(), ec);
    if (!ec) parser.finish(ec);
    if (!ec) return parser.release();
    // Where the reader stopped, counted the way an editor shows it.
    const auto consumed = text.substr(0, std::min(read, text.size()));
    const auto line_start = consumed.rfind('\n');
    const std::size_t line = 1 + std::count(consumed.begin(), consumed.end(), '\n');
    const std::size_t column =
        1 + consumed.size() - (line_start == std::string_view::npos ? 0 : line_start + 1);
    return ec.message() + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// A bytes payload is refused before any parsing. Each call parses the whole text again, so reading
// three arguments parses the payload three times.
std::variant<boost::json::value, ArgumentError> read_whole_payload(std::string_view command,
                                                                   std::string_view key,
                                                                   const CommandRequest& request) {
    const auto* json = std::get_if<JsonPayload>(&request.payload);
    if (!json) {
        return argument_error(command, key,
                              "command " + std::string(command) + " expected a value for key " +
                                  std::string(key) + " but the IPC call used a bytes payload");
    }
    auto parsed = parse_payload(json->text);
    // A payload that is not JSON is answered with the reader's own error.
    if (auto* reason = std::get_if<std::string>(&parsed)) {
        return argument_error(command, key, *reason);
    }
    return std::move(std::get<boost::json::value>(parsed));
}

ArgumentError missing_key_error(std::string_view command, std::string_view key) {
    return argument_error(
        command, key,
        "command " + std::string(command) + " missing required key " + std::string(key));
}

std::variant<boost::json::value, ArgumentError> read_argument(std::string_view command,
                                                              std::string_view key,
                                                              const CommandRequest& request) {
    auto payload = read_whole_payload(command, key, request);
    if (auto* error = std::get_if<ArgumentError>(&payload)) return std::move(*error);
    // A payload that is not an object has no keys.
    boost::json::object* object = std::get<boost::json::value>(payload).if_object();
    boost::json::value* value = object ? object->if_contains(key) : nullptr;
    // A key that is present with a null value is returned as null; only a missing key gives this
    // error.
    if (!value) return missing_key_error(command, key);
    return std::move(*value);
}

ArgumentError wrong_type_error(std::string_view command, std::string_view key,
                               const boost::json::value& value, std::string_view expected) {
    return argument_error(command, key, type_mismatch(value, expected));
}

// Any non-string value, null included, is refused: {"path": null} gives "invalid type: null,
// expected a string". The string's bytes are copied out as they stand.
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
