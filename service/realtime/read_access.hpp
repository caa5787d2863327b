#pragma once
// Which rows of the published tables a caller's channels may receive.

#include "auth/auth_context.hpp"
#include "realtime/connection.hpp"

namespace lunavera::realtime {

// Decided once per token: a row goes out when a REST read of `*` by the same caller would
// show it, that is when a grant covers every column of the table and its row rule holds.
Reader read_access(const auth::AuthContext& who);

}  // namespace lunavera::realtime
