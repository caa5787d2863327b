#pragma once

#include "http/router.hpp"

namespace lunavera {
struct App;
}

namespace lunavera::storage {

// /storage/v1/object/: admin uploads to the bucket `logos` and public reads from it.
void bind_storage_routes(http::Router& router, App& app);

}  // namespace lunavera::storage
