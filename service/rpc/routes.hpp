#pragma once

#include "http/router.hpp"

namespace lunavera {
struct App;
}

namespace lunavera::rpc {

// POST /rest/v1/rpc/<name>: send_order, close_order, record_stock_movement.
void bind_rpc_routes(http::Router& router, App& app);

}  // namespace lunavera::rpc
