#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lunavera::auth {

// Who is calling: the anonymous key (or no key) or a signed-in user.
enum class Principal { anon, user };

// The staff role of a signed-in user, read through profiles -> roles.
// `none` when the profile or its role cannot be found: such a user is refused on
// role-guarded data, never promoted.
enum class StaffRole { none, admin, waiter, cashier, kitchen, bar };

std::string_view to_string(StaffRole role);
std::optional<StaffRole> staff_role_from_name(std::string_view name);

struct AuthContext {
    Principal kind = Principal::anon;
    std::string user_id;     // empty for anon
    std::string email;       // empty for anon
    std::string session_id;  // empty for anon
    StaffRole role = StaffRole::none;

    bool is_user() const { return kind == Principal::user; }
    static AuthContext anonymous() { return {}; }
};

}  // namespace lunavera::auth
