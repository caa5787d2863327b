#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/glob_pattern.hpp"

namespace lunavera {

// Where the calling page comes from: the program's own origin, or a remote address.
enum class ExecutionContext { local, remote };

// One scope entry: the member it names and its pattern, e.g. {"url", "https://*"}.
struct ScopeEntry {
    std::string member;
    std::string pattern;
};

struct ScopeLists {
    std::vector<ScopeEntry> allow;
    std::vector<ScopeEntry> deny;

    // Deny first; then true when an allow entry for `member` matches `value`.
    bool permits(std::string_view member, std::string_view value) const;
};

struct CommandGrant {
    ExecutionContext context = ExecutionContext::local;
    std::vector<GlobPattern> windows;
    std::vector<GlobPattern> webviews;
    std::optional<std::uint32_t> scope_id;
};

// A plug-in's own permission data: named permissions and named sets of them.
struct Permission {
    std::string identifier;
    std::vector<std::string> allow_commands;
    std::vector<std::string> deny_commands;
    ScopeLists scope;
};

struct PermissionSet {
    std::string identifier;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::vector<std::string> default_permissions;
    std::vector<Permission> permissions;
    std::vector<PermissionSet> sets;
};

// The answer to "may this page call this command?".
struct GrantCheck {
    bool allowed = false;
    const ScopeLists* scopes = nullptr;  // the plug-in's global scopes, when it has an entry
    std::string error;                   // "Command … not allowed by ACL" when refused

    explicit operator bool() const { return allowed; }
};

using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct CommandGrants {
    GrantMap allowed_commands;
    GrantMap denied_commands;
    std::map<std::uint32_t, ScopeLists> command_scopes;
    std::map<std::string, ScopeLists, std::less<>> global_scopes;
    std::map<std::string, PermissionManifest, std::less<>> permission_manifests;

    // `command` is the full key, e.g. "plugin:dialog|save". Denials win over grants.
    GrantCheck check(std::string_view command, std::string_view window_label,
                     ExecutionContext origin) const;
};

// "Command {command} not allowed by ACL".
std::string not_allowed_by_acl(std::string_view command);

// The plug-in name of a key ("fs" for "plugin:fs|write_text_file"); empty when not a plug-in key.
std::string_view plugin_of(std::string_view command);

// The program's grants: the 108 commands granted to the local pages of the window "main".
CommandGrants build_command_grants();

}  // namespace lunavera
