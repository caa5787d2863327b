/*
 * Maps staff roles to and from their names through one shared table.
 */
#include "auth/auth_context.hpp"

#include <array>
#include <utility>

namespace lunavera::auth {

namespace {
constexpr std::array<std::pair<StaffRole, std::string_view>, 5> kRoleNames{{
    {StaffRole::admin, "admin"},
    {StaffRole::waiter, "waiter"},
    {StaffRole::cashier, "cashier"},
    {StaffRole::kitchen, "kitchen"},
    {StaffRole::bar, "bar"},
}};
}  // namespace

// StaffRole::none has no entry, so it falls through to "none".
std::string_view to_string(StaffRole role) {
    for (const auto& [value, name] : kRoleNames) {
        if (value == role) return name;
    }
    return "none";
}

// The match is exact and case-sensitive: "Admin" or "none" yields nullopt.
std::optional<StaffRole> staff_role_from_name(std::string_view name) {
    for (const auto& [value, text] : kRoleNames) {
        if (text == name) return value;
    }
    return std::nullopt;
}

}  // namespace lunavera::auth
