/*
 * Answers whether a page may call a command. A matching denial refuses the call; otherwise a
 * matching allow grant is needed, and an allowed plug-in command carries that plug-in's global
 * scope lists. A grant matches when its context equals the origin and one of its window or webview
 * glob patterns matches the window label.
 */
#include "config/command_grants.hpp"

#include <algorithm>

namespace lunavera {

namespace {

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const GlobPattern& p) { return p.matches(label); });
}

bool grant_applies(const CommandGrant& grant, std::string_view window_label,
                   ExecutionContext origin) {
    return grant.context == origin &&
           (any_matches(grant.windows, window_label) || any_matches(grant.webviews, window_label));
}

bool any_grant_applies(const GrantMap& map, std::string_view command, std::string_view window,
                       ExecutionContext origin) {
    const auto it = map.find(command);
    if (it == map.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](const CommandGrant& grant) {
        return grant_applies(grant, window, origin);
    });
}

// Compiles each entry's pattern anew on every call.
bool entry_matches(const std::vector<ScopeEntry>& entries, std::string_view member,
                   std::string_view value) {
    return std::any_of(entries.begin(), entries.end(), [&](const ScopeEntry& e) {
        return e.member == member && GlobPattern(e.pattern).matches(value);
    });
}

}  // namespace

bool ScopeLists::permits(std::string_view member, std::string_view value) const {
    // A value matched by both lists is refused, and a member with no allow entry is refused too.
    return !entry_matches(deny, member, value) && entry_matches(allow, member, value);
}

std::string not_allowed_by_acl(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

// For example, "plugin:fs|write" gives "fs", while "plugin:fs" without a bar and keys without the
// prefix give an empty view.
std::string_view plugin_of(std::string_view command) {
    constexpr std::string_view prefix = "plugin:";
    if (!command.starts_with(prefix)) return {};
    command.remove_prefix(prefix.size());
    const std::size_t bar = command.find('|');
    return bar == std::string_view::npos ? std::string_view{} : command.substr(0, bar);
}

GrantCheck CommandGrants::check(std::string_view command, std::string_view window_label,
                                ExecutionContext origin) const {
    GrantCheck result;
    // A command with no allow entry at all is refused the same way.
    if (any_grant_applies(denied_commands, command, window_label, origin) ||
        !any_grant_applies(allowed_commands, command, window_label, origin)) {
        result.error = not_allowed_by_acl(command);
        return result;
    }
    result.allowed = true;
    const auto scopes = global_scopes.find(plugin_of(command));
    // Points into global_scopes, so it stays valid only while this object and that map are
    // unchanged.
    if (scopes != global_scopes.end()) result.scopes = &scopes->second;
    return result;
}

}  // namespace lunavera
