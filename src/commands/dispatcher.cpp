/*
 * Checks each page call's invoke key, then routes it: names without the "plugin:" prefix go to the
 * program's own handler, and the rest must pass the grant lookup, name a registered plug-in and
 * name a command that plug-in knows. Plug-in commands run on the task runner when one is set,
 * otherwise inline.
 */
#include "dispatcher.hpp"

#include <ostream>

#include "invoke_key.hpp"

namespace lunavera::commands {

namespace {
constexpr std::string_view plugin_prefix = "plugin:";
}  // namespace

std::string plugin_not_found_text(std::string_view plugin) {
    return "plugin " + std::string(plugin) + " not found";
}
std::string command_not_found_text(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

Dispatcher::Dispatcher(DispatcherParts parts) : parts_(std::move(parts)) {}

bool Dispatcher::dispatch(CommandRequest request) {
    // Checked before anything else, so a call with the wrong key never reaches the grant lookup or
    // any handler.
    if (!invoke_key_matches(parts_.invoke_key, request.invoke_key)) {
        // Neither key is written out: the expected one is this run's secret.
        if (parts_.diagnostics) {
            *parts_.diagnostics
                << "refused a page call: its invoke key does not match this run's key" << std::endl;
        }
        return false;
    }

    const std::string_view name = request.command;
    if (!name.starts_with(plugin_prefix)) {
        try {
            // An empty handler, or one that answers false, leaves the page a not-found reply.
            if (!parts_.handler || !parts_.handler(request)) {
                request.responder.reject_text(command_not_found_text(name));
            }
        } catch (const std::exception& e) {
            // A failing command answers the page; the shell goes on.
            request.responder.reject_text(e.what());
        }
        return true;
    }

    std::optional<GrantScopes> scopes;
    // Asked before the plug-in is looked up, so an unknown plug-in such as "plugin:shell|execute"
    // is refused as not allowed rather than not found.
    if (parts_.grants) scopes = parts_.grants(name, request.window_label, request.origin);
    if (!scopes) {
        request.responder.reject_text(not_allowed_by_acl(name));
        return true;
    }

    const std::string_view rest = name.substr(plugin_prefix.size());
    const auto bar = rest.find('|');
    // For "plugin:fs|write_text_file", rest is "fs|write_text_file", so plugin_name is "fs" and
    // command is "write_text_file"; without a bar the whole rest is the plug-in name.
    const std::string_view plugin_name = rest.substr(0, bar);
    const std::string_view command =
        bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    Plugin* plugin = parts_.plugins ? parts_.plugins(plugin_name) : nullptr;
    if (!plugin) {
        request.responder.reject_text(plugin_not_found_text(plugin_name));
        return true;
    }
    if (bar == std::string_view::npos || !plugin->knows(command)) {
        request.responder.reject_text(command_not_found_text(name));
        return true;
    }

    auto task = [plugin, request = std::move(request), scopes = std::move(*scopes)]() mutable {
        const std::string_view full = request.command;
        // Cut again from the moved request's own string; the bar exists because routing required
        // it.
        const std::string_view cmd = full.substr(full.find('|') + 1);
        try {
            plugin->handle(cmd, request, scopes);
        } catch (const std::exception& e) {
            request.responder.reject_text(e.what());
        }
        // A plug-in that forgot to answer must not leave the page waiting forever.
        request.responder.reject_text("Command " + std::string(full) + " gave no answer");
    };
    if (parts_.tasks) {
        parts_.tasks(std::move(task));
    } else {
        task();
    }
    return true;
}

}  // namespace lunavera::commands
