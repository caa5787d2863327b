#pragma once

#include <string>
#include <string_view>

#include "command_request.hpp"

namespace lunavera::commands {

// The answer of a granted command that this program does not carry out.
void reject_unsupported(std::string_view plugin, std::string_view command,
                        const CommandResponder& responder);

}  // namespace lunavera::commands
