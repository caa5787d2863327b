#pragma once
// The road of one page call: invoke-key check, grants for "plugin:" commands, routing to a
// plug-in or to the program's own handler.
//
// Wiring (platform layer): create the key with make_invoke_key() when the builder is made,
// give the same key to the start-up script, and build one Dispatcher with the plug-in list's
// lookup, the grants of the configuration record (see grant_lookup.hpp) and handle_command.
// The transport turns each page call into a CommandRequest and calls dispatch(); the reply
// callback may run on a task thread, so the transport hops to the UI thread before answering.
//
// Build: src/commands/ is its own CMake folder (library lunavera_commands, add it with
// add_subdirectory(commands)); unit tests are src/commands/*_test.cpp, built into
// lunavera_commands_tests and registered with CTest.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "command_request.hpp"
#include "plugin.hpp"

namespace lunavera::commands {

// Is the plug-in command `key` ("plugin:fs|write_text_file") granted for this window label and
// page origin? Answers the scopes that apply, or nothing when refused.
using GrantLookup = std::function<std::optional<GrantScopes>(
    std::string_view key, std::string_view window_label, std::string_view origin)>;

// Finds a registered plug-in by name; nothing when none has that name.
using PluginLookup = std::function<Plugin*(std::string_view name)>;

// The program's own command handler (handle_command): true when it answered the request.
using CommandHandler = std::function<bool(CommandRequest&)>;

// Runs a task on one of the shell's task threads.
using TaskRunner = std::function<void(std::function<void()>)>;

struct DispatcherParts {
    std::string invoke_key;
    GrantLookup grants;
    PluginLookup plugins;
    CommandHandler handler;
    TaskRunner tasks;           // plug-in commands run here; empty: run them inline
    std::ostream* diagnostics;  // standard error in the program
};

class Dispatcher {
  public:
    explicit Dispatcher(DispatcherParts parts);

    // Handles one call. Answers through request.responder exactly once, except for a request
    // with a wrong invoke key, which is dropped unanswered after one line on diagnostics; then
    // this returns false so the transport can release what it holds for the call.
    bool dispatch(CommandRequest request);

  private:
    DispatcherParts parts_;
};

// Error texts of the routing.
std::string plugin_not_found_text(std::string_view plugin);
std::string command_not_found_text(std::string_view command);

}  // namespace lunavera::commands
