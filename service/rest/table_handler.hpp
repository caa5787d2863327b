#pragma once
// The answer to one request on /rest/v1/<table>: read, insert/upsert, update or delete.

#include "http/router.hpp"
#include "store/store.hpp"

namespace lunavera::rest {

http::Response handle_table_request(store::Store& store, http::Request& request);

}  // namespace lunavera::rest
