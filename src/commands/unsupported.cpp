/*
 * Rejects a granted command that this program does not carry out with a text naming it. Plug-in
 * "a" and command "b" give "Command plugin:a|b is not available in this program".
 */
#include "unsupported.hpp"

namespace lunavera::commands {

void reject_unsupported(std::string_view plugin, std::string_view command,
                        const CommandResponder& responder) {
    responder.reject_text("Command plugin:" + std::string(plugin) + "|" + std::string(command) +
                          " is not available in this program");
}

}  // namespace lunavera::commands
