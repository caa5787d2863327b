#pragma once
// A plug-in made of a table of commands, each reading its JSON arguments by name and answering
// one JSON value. The core services and the file-system reads are built this way.

#include <boost/json/value.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "arguments.hpp"
#include "plugin.hpp"

namespace lunavera::commands {

// A failure that the page receives as its error text.
class CommandFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The arguments of one call, read on demand. A missing or ill-typed argument throws
// CommandFailure with the argument error ("invalid args `{}` for command `{}`: {}").
class Call {
  public:
    Call(std::string_view command, CommandRequest& request, const GrantScopes& scopes)
        : command_(command), request_(request), scopes_(scopes) {}

    std::string_view command() const { return command_; }
    CommandRequest& request() const { return request_; }
    const GrantScopes& scopes() const { return scopes_; }

    const boost::json::value& value(std::string_view key) const;
    // Nothing when the key is absent or null.
    const boost::json::value* optional(std::string_view key) const;
    std::string text(std::string_view key) const;
    std::optional<std::string> optional_text(std::string_view key) const;
    double number(std::string_view key) const;
    std::uint32_t id(std::string_view key) const;  // a resource or callback number
    bool flag(std::string_view key, bool fallback) const;

    // The window a window or web-view query is about: `label`, or the calling window.
    std::string window_label() const;

    [[noreturn]] void fail_type(std::string_view key, const boost::json::value& value,
                                std::string_view expected) const;

  private:
    const boost::json::object& object(std::string_view key) const;

    std::string_view command_;
    CommandRequest& request_;
    const GrantScopes& scopes_;
    mutable std::optional<std::variant<boost::json::value, ArgumentError>> payload_;
};

using CommandBody = std::function<boost::json::value(const Call&)>;
using CommandTable = std::map<std::string, CommandBody, std::less<>>;

class ServicePlugin : public Plugin {
  public:
    ServicePlugin(std::string name, CommandTable commands)
        : name_(std::move(name)), commands_(std::move(commands)) {}

    std::string_view name() const override { return name_; }
    bool knows(std::string_view command) const override { return commands_.contains(command); }
    void handle(std::string_view command, CommandRequest& request,
                const GrantScopes& scopes) override;

  private:
    std::string name_;
    CommandTable commands_;
};

}  // namespace lunavera::commands
