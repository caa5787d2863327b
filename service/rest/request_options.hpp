#pragma once
// What a REST request asks for besides its table: the `Prefer` header, the single-object
// `Accept`, the query string and the `Range` header.

#include "http/router.hpp"
#include "rest/query.hpp"

namespace lunavera::rest {

// One or more `Prefer` headers, each a comma-joined list of key=value.
struct Preferences {
    bool representation = false;
    bool count = false;
    bool merge_duplicates = false;
    bool ignore_duplicates = false;
    bool missing_default = false;
};

Preferences preferences(const http::Request& request);

// `Accept: application/vnd.pgrst.object+json`: one bare object, else 406 "PGRST116".
bool wants_object(const http::Request& request);

// The parsed query string; 400 "PGRST100" when it is malformed.
Query parse_request_query(const http::Request& request);

// A `Range: first-last` header pages like offset and limit when the query string does not;
// 416 when it is malformed.
void apply_range(const http::Request& request, Query& query);

}  // namespace lunavera::rest
