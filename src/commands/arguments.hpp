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
