#pragma once
// Reading a named text argument of a call, with the argument errors the page receives.

#include <boost/json/value.hpp>
#include <string>
#include <string_view>
#include <variant>

#include "command_request.hpp"

namespace lunavera::commands {

struct ArgumentError {
    std::string text;
};

// The payload as JSON, or the reader's error with the line and column where it stopped.
std::variant<boost::json::value, std::string> parse_payload(std::string_view text);

// The whole JSON payload; the argument error for `key` when it is bytes or not JSON.
std::variant<boost::json::value, ArgumentError> read_whole_payload(std::string_view command,
                                                                   std::string_view key,
                                                                   const CommandRequest& request);

ArgumentError missing_key_error(std::string_view command, std::string_view key);

// "invalid type: integer `5`, expected a map": the reason, without the argument template.
std::string type_mismatch(const boost::json::value& value, std::string_view expected);

// The value of `key` as it came, or the argument error.
std::variant<boost::json::value, ArgumentError> read_argument(std::string_view command,
                                                              std::string_view key,
                                                              const CommandRequest& request);

// The argument error for a value of the wrong kind; `expected` names the kind, e.g. "a string".
ArgumentError wrong_type_error(std::string_view command, std::string_view key,
                               const boost::json::value& value, std::string_view expected);

// The value of `key` as text, or the argument error:
// "invalid args `{key}` for command `{command}`: {reason}".
std::variant<std::string, ArgumentError> read_text_argument(std::string_view command,
                                                            std::string_view key,
                                                            const CommandRequest& request);

}  // namespace lunavera::commands
