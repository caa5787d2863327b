#pragma once
// Reading a named text argument of a call, with the argument errors the page receives.

#include <string>
#include <string_view>
#include <variant>

#include "command_request.hpp"

namespace lunavera::commands {

struct ArgumentError {
    std::string text;
};

// The value of `key` as text, or the argument error:
// "invalid args `{key}` for command `{command}`: {reason}".
std::variant<std::string, ArgumentError> read_text_argument(std::string_view command,
                                                            std::string_view key,
                                                            const CommandRequest& request);

}  // namespace lunavera::commands
