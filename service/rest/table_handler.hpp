#pragma once
// The answer to one request on /rest/v1/<table>: read, insert/upsert, update or delete.

#include <cstdint>

#include "http/router.hpp"
#include "rest/answer_bounds.hpp"
#include "store/store.hpp"

namespace lunavera::rest {

// A read answers at most `max_rows` rows, as the hosted service does; the client pages on.
// Its statements and answer stay within `bounds`.
http::Response handle_table_request(store::Store& store, http::Request& request,
                                    std::int64_t max_rows, const AnswerBounds& bounds);

}  // namespace lunavera::rest
