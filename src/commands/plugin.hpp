#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "command_request.hpp"

namespace lunavera::commands {

// The scope lists that apply to a granted call: allow and deny entries, each a JSON object as text.
struct GrantScopes {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};

// A named service whose commands the page calls as "plugin:<name>|<command>".
class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Whether the command is one of this plug-in's; unknown ones are refused by the dispatcher.
    virtual bool knows(std::string_view command) const = 0;
    // Answers the call through request.responder, exactly once. Runs on a task thread.
    virtual void handle(std::string_view command, CommandRequest& request,
                        const GrantScopes& scopes) = 0;
};

}  // namespace lunavera::commands
