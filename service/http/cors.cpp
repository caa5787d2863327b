/*
 * Answers CORS preflight requests and adds origin headers to ordinary answers, in both cases only
 * for an origin that exactly matches an entry in origins_.
 */
#include "http/cors.hpp"

#include <algorithm>

namespace lunavera::http {

Cors::Cors(std::vector<std::string> allowed_origins) : origins_(std::move(allowed_origins)) {}

bool Cors::allowed(std::string_view origin) const {
    // An exact, case-sensitive string match; an empty list allows nothing.
    return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

Response Cors::preflight(const Request& request) const {
    Response response = Response::empty(204);
    response.set_header("Vary", "Origin");
    const auto* origin = request.header("origin");
    // A refused or missing origin still gets a 204 with Vary but no Allow headers, which a browser
    // treats as a refusal.
    if (!origin || !allowed(*origin)) return response;
    response.set_header("Access-Control-Allow-Origin", *origin);
    response.set_header("Access-Control-Allow-Methods",
                        "GET, HEAD, POST, PATCH, PUT, DELETE, OPTIONS");
    if (const auto* asked = request.header("access-control-request-headers")) {
        // Echoes whatever headers the browser asked for rather than a fixed list.
        response.set_header("Access-Control-Allow-Headers", *asked);
    }
    // Lets the browser cache this preflight answer for 600 seconds.
    response.set_header("Access-Control-Max-Age", "600");
    return response;
}

void Cors::decorate(const Request& request, Response& response) const {
    // An answer whose handler set its own Allow-Origin keeps it and gets no other headers added.
    if (response.header("Access-Control-Allow-Origin")) return;
    const auto* origin = request.header("origin");
    if (!origin || !allowed(*origin)) return;
    response.set_header("Access-Control-Allow-Origin", *origin);
    response.set_header("Vary", "Origin");
    response.set_header(
        "Access-Control-Expose-Headers",
        "Content-Range, X-Supabase-Api-Version, Content-Location, Preference-Applied");
}

}  // namespace lunavera::http
