/*
 * Reads the request's Prefer headers, single-object Accept, query string and Range header into
 * preferences and a Query. Parser failures become 400 "PGRST100" ApiErrors and any bad Range
 * becomes a 416.
 */
#include "rest/request_options.hpp"

#include <stdexcept>

#include "rest/query_parser.hpp"

namespace lunavera::rest {

namespace {

using http::ApiError;
using http::Request;

constexpr std::string_view kObjectMedia = "application/vnd.pgrst.object+json";

// Strips only spaces and tabs, so "count=exact " from "count=exact , missing=default" still
// matches.
std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

Preferences preferences(const Request& request) {
    Preferences p;
    for (const auto& [name, value] : request.headers) {
        // Only entries named exactly "prefer" count; each is read in turn, so flags from several
        // Prefer headers add up.
        if (name != "prefer") continue;
        std::size_t start = 0;
        // Using "<=" means the text after the last comma is still read; once start passes the end,
        // the loop stops.
        while (start <= value.size()) {
            auto end = value.find(',', start);
            if (end == std::string::npos) end = value.size();
            std::string item = trim(std::string_view(value).substr(start, end - start));
            // Items apply in order and a later return item overrides an earlier one:
            // "return=representation, return=minimal" ends false. Unknown items such as
            // "count=exactly" are ignored.
            if (item == "return=representation") p.representation = true;
            if (item == "return=minimal" || item == "return=headers-only") p.representation = false;
            if (item == "count=exact" || item == "count=planned" || item == "count=estimated") {
                p.count = true;
            }
            if (item == "resolution=merge-duplicates") p.merge_duplicates = true;
            if (item == "resolution=ignore-duplicates") p.ignore_duplicates = true;
            if (item == "missing=default") p.missing_default = true;
            start = end + 1;
        }
    }
    return p;
}

bool wants_object(const Request& request) {
    const std::string* accept = request.header("accept");
    // A substring search, so parameters such as ";nulls=stripped" after the media type still
    // match.
    return accept != nullptr && accept->find(kObjectMedia) != std::string::npos;
}

Query parse_request_query(const Request& request) {
    try {
        return parse_query(request.query);
    } catch (const QueryError& e) {
        // The parser's message and details pass through into the 400 response.
        throw ApiError::bad_request("PGRST100", e.what(), e.details());
    }
}

// A `Range: a-b` header pages like offset/limit when the query string does not.
void apply_range(const Request& request, Query& query) {
    const std::string* range = request.header("range");
    if (range == nullptr) return;
    // The empty-named entry is the top scope; operator[] creates it if it is missing.
    Scope& top = query.scopes[""];
    // Any limit or offset from the query string wins and the Range header is ignored as a whole.
    if (top.limit || top.offset) return;
    auto dash = range->find('-');
    try {
        if (dash == std::string::npos) throw std::invalid_argument("range");
        std::size_t used = 0;
        // stoll throws on an empty first part, as in "-5"; checking used against dash refuses
        // trailing junk before the dash.
        long long first = std::stoll(range->substr(0, dash), &used);
        if (used != dash || first < 0) throw std::invalid_argument("range");
        top.offset = first;
        std::string last_text = range->substr(dash + 1);
        if (!last_text.empty()) {
            long long last = std::stoll(last_text, &used);
            if (used != last_text.size() || last < first) throw std::invalid_argument("range");
            // Both ends are inclusive: "0-9" gives offset 0 and limit 10, while "5-" sets only
            // offset 5.
            top.limit = last - first + 1;
        }
    } catch (const std::exception&) {
        throw ApiError(416, "PGRST103", "Requested range not satisfiable",
                       "The Range header must read first-last, as in 0-9");
    }
}

}  // namespace lunavera::rest
