/*
 * Builds the dispatcher's grant callback: each call classifies the page's origin as local or
 * remote by exact text comparison and asks the configured grants.
 */
#include "grant_lookup.hpp"

namespace lunavera::commands {

GrantLookup make_grant_lookup(const CommandGrants& grants, std::string local_origin) {
    return [&grants, local_origin = std::move(local_origin)](
               std::string_view key, std::string_view window_label,
               std::string_view origin) -> std::optional<GrantScopes> {
        const auto context =
            origin == local_origin ? ExecutionContext::local : ExecutionContext::remote;
        const GrantCheck check = grants.check(key, window_label, context);
        if (!check) return std::nullopt;
        // A passing check with no scopes answers an empty scope set, which is distinct from the
        // nullopt given for a refusal.
        return check.scopes ? *check.scopes : GrantScopes{};
    };
}

}  // namespace lunavera::commands
