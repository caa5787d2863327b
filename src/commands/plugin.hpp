#pragma once

#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_request.hpp"
#include "config/command_grants.hpp"

namespace lunavera::commands {

// The scope lists that the grants give a call (the plug-in's global scopes).
using GrantScopes = lunavera::ScopeLists;

// A named service whose commands the page calls as "plugin:<name>|<command>".
class Plugin {
  public:
    virtual ~Plugin() = default;
    virtual std::string_view name() const = 0;
    // Start-up, with the plug-in's section of the plug-in settings (null when the configuration
    // has none). Answers the cause when the plug-in cannot start. By default a plug-in takes no
    // settings of its own and accepts a section that is a map.
    virtual std::optional<std::string> initialize(const boost::json::value& settings);
    // Whether the command is one of this plug-in's; unknown ones are refused by the dispatcher.
    virtual bool knows(std::string_view command) const = 0;
    // Answers the call through request.responder, exactly once. Runs on a task thread.
    virtual void handle(std::string_view command, CommandRequest& request,
                        const GrantScopes& scopes) = 0;
};

}  // namespace lunavera::commands
