#pragma once

#include "http/router.hpp"

namespace lunavera {
struct App;
}

namespace lunavera::rest {

// /rest/v1/<table>: reads (HEAD too, through the router), inserts and upserts, updates and
// deletes by filter.
// /rest/v1/rpc/<name> belongs to the operations; its literal segment wins over <table>.
void bind_rest_routes(http::Router& router, App& app);

}  // namespace lunavera::rest
