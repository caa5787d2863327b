#pragma once

#include "http/router.hpp"

namespace lunavera {
struct App;
}

namespace lunavera::auth {

// /auth/v1/: token (password and refresh_token grants), user, logout.
void bind_auth_routes(http::Router& router, App& app);

}  // namespace lunavera::auth
