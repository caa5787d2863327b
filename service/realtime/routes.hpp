#pragma once

#include "http/router.hpp"

namespace lunavera {
struct App;
}

namespace lunavera::realtime {

// /realtime/v1/websocket: postgres_changes of the published tables, fed by the store.
void bind_realtime_routes(http::Router& router, App& app);

}  // namespace lunavera::realtime
