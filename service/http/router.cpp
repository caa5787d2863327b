/*
 * Routes HTTP requests to handlers by method and path pattern, and turns thrown errors into
 * answers. Patterns are split into literal, :parameter and *rest segments when a route is added.
 * find tries every route, keeps the best-ranked one whose method matches, and fills
 * request.params. dispatch resolves authentication only after a route is chosen, picks between
 * fallback, 405 and 404 when none is found, serves HEAD through GET routes, and catches errors so
 * it always returns a response; WebSocket routes are kept in their own list and matched the same
 * way.
 */
#include "http/router.hpp"

#include <exception>
#include <iostream>

namespace lunavera::http {

namespace {

// A leading slash is dropped and every other slash splits, so "/a/b" gives ["a","b"], "/" gives
// [""] and "/a/" gives ["a",""]. A trailing slash therefore does not match a pattern without one.
std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    if (!path.empty() && path.front() == '/') start = 1;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        parts.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// -1 marks a non-hex character, which leaves the surrounding % sequence undecoded.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Decoding happens after the path is split, so an encoded slash stays inside its parameter instead
// of splitting it.
std::string percent_decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A % without two hex digits after it, as in "%4" at the end or "%zz", is copied through
        // as written.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plus_is_space && c == '+' ? ' ' : c);
    }
    return out;
}

// Empty pairs from "&&" are skipped, a key without "=" gets an empty value, and duplicate keys are
// all kept in order; "+" becomes a space.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    while (start < query.size()) {
        auto amp = query.find('&', start);
        if (amp == std::string_view::npos) amp = query.size();
        const auto pair = query.substr(start, amp - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            if (eq == std::string_view::npos) {
                out.emplace_back(percent_decode(pair, true), std::string());
            } else {
                out.emplace_back(percent_decode(pair.substr(0, eq), true),
                                 percent_decode(pair.substr(eq + 1), true));
            }
        }
        start = amp + 1;
    }
    return out;
}

const std::string* Request::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (iequals(n, name)) return &v;
    }
    return nullptr;
}

// A missing parameter and an empty one both give an empty view; the view points into params and
// lives as long as it does.
std::string_view Request::param(std::string_view name) const {
    const auto it = params.find(std::string(name));
    return it == params.end() ? std::string_view() : std::string_view(it->second);
}

std::vector<Router::Segment> Router::parse_pattern(std::string_view pattern) {
    std::vector<Segment> segments;
    for (auto& part : split_path(pattern)) {
        // Only the first character marks the kind and is stripped from the name.
        if (!part.empty() && part.front() == ':') {
            segments.push_back({Segment::Kind::param, part.substr(1)});
        } else if (!part.empty() && part.front() == '*') {
            segments.push_back({Segment::Kind::rest, part.substr(1)});
        } else {
            segments.push_back({Segment::Kind::literal, std::move(part)});
        }
    }
    return segments;
}

void Router::add(std::string_view method, std::string_view pattern, Handler handler,
                 RouteOptions options) {
    routes_.push_back(
        {std::string(method), parse_pattern(pattern), std::move(handler), options, nullptr});
}

void Router::add_websocket(std::string_view pattern, WebSocketHandler handler) {
    websockets_.push_back({"GET", parse_pattern(pattern), nullptr, {}, std::move(handler)});
}

void Router::set_fallback(Handler handler) { fallback_ = std::move(handler); }

void Router::set_authenticator(Authenticator authenticator) {
    authenticator_ = std::move(authenticator);
}

// The rank of a match: one entry per segment (0 literal, 1 parameter, 2 rest); lower wins.
std::optional<std::vector<int>> Router::match(const Route& route,
                                              const std::vector<std::string>& parts,
                                              std::unordered_map<std::string, std::string>& out) {
    std::vector<int> rank;
    std::unordered_map<std::string, std::string> params;
    std::size_t i = 0;
    for (const auto& segment : route.segments) {
        // A rest segment takes all remaining parts, joined back with slashes and possibly empty,
        // and ends matching at once, so any segments after it are ignored.
        if (segment.kind == Segment::Kind::rest) {
            std::string rest;
            for (std::size_t j = i; j < parts.size(); ++j) {
                if (j > i) rest += '/';
                rest += parts[j];
            }
            params[segment.text] = percent_decode(rest, false);
            rank.push_back(2);
            i = parts.size();
            out = std::move(params);
            return rank;
        }
        if (i >= parts.size()) return std::nullopt;
        if (segment.kind == Segment::Kind::literal) {
            if (segment.text != parts[i]) return std::nullopt;
            rank.push_back(0);
        } else {
            // A parameter never matches an empty part.
            if (parts[i].empty()) return std::nullopt;
            params[segment.text] = percent_decode(parts[i], false);
            rank.push_back(1);
        }
        ++i;
    }
    // Path parts left over mean the pattern is too short for this path.
    if (i != parts.size()) return std::nullopt;
    out = std::move(params);
    return rank;
}

const Router::Route* Router::find(const std::vector<Route>& routes, std::string_view method,
                                  Request& request, bool& path_matched) const {
    const auto parts = split_path(request.path);
    const Route* best = nullptr;
    std::vector<int> best_rank;
    std::unordered_map<std::string, std::string> best_params;
    path_matched = false;
    for (const auto& route : routes) {
        std::unordered_map<std::string, std::string> params;
        auto rank = match(route, parts, params);
        if (!rank) continue;
        // Set for any route whose path fits, whatever its method, so dispatch can tell a 405 from
        // a 404.
        path_matched = true;
        if (route.method != method) continue;
        // Ranks compare lexicographically, so for "/items/new" a literal route [0,0] beats
        // "/items/:id" [0,1]. On an equal rank, the earlier route keeps its place.
        if (!best || *rank < best_rank) {
            best = &route;
            best_rank = std::move(*rank);
            best_params = std::move(params);
        }
    }
    // The request's params are replaced only when a route was chosen.
    if (best) request.params = std::move(best_params);
    return best;
}

void Router::resolve_auth(Request& request) const {
    // Reset first so nothing from an earlier resolution carries over.
    request.auth = auth::AuthContext::anonymous();
    request.auth_error.reset();
    if (!authenticator_) return;
    try {
        request.auth = authenticator_(request);
    } catch (const ApiError& error) {
        // The error is stored rather than thrown, so routes marked handles_token_errors still run;
        // other exceptions from the authenticator propagate to the caller.
        request.auth_error = error;
    }
}

void Router::on_stop(std::function<void()> fn) { on_stop_.push_back(std::move(fn)); }

// Runs the stop callbacks in the order they were registered.
void Router::stop() const {
    for (const auto& fn : on_stop_) fn();
}

Response Router::dispatch(Request& request) const {
    try {
        bool path_matched = false;
        const Route* route = find(routes_, request.method, request, path_matched);
        bool head_as_get = false;
        // A HEAD request with no route of its own is served by the GET route, and its body is
        // dropped afterwards while the headers are kept.
        if (!route && request.method == "HEAD") {
            route = find(routes_, "GET", request, path_matched);
            head_as_get = route != nullptr;
        }
        if (!route) {
            // The fallback serves only GET or HEAD requests to paths no route knows; a known path
            // with the wrong method gets a 405 instead.
            if (!path_matched && fallback_ &&
                (request.method == "GET" || request.method == "HEAD")) {
                return fallback_(request);
            }
            if (path_matched) throw ApiError::method_not_allowed("Unsupported HTTP method");
            throw ApiError::not_found("PGRST125", "Invalid path specified in request URL");
        }
        // Authentication runs only once a route is found, so unknown paths never reach the
        // authenticator.
        resolve_auth(request);
        if (request.auth_error && !route->options.handles_token_errors) throw *request.auth_error;
        Response response = route->handler(request);
        if (head_as_get) response.body.clear();
        return response;
    } catch (const ApiError& error) {
        return error.to_response();
    } catch (const std::exception& error) {
        // The cause goes to the log only; the caller gets a generic answer.
        std::cerr << "request failed: " << request.method << ' ' << request.path << ": "
                  << error.what() << '\n';
        // Exceptions not derived from std::exception are not caught here.
        return ApiError::internal("Internal server error").to_response();
    }
}

const WebSocketHandler* Router::match_websocket(Request& request) const {
    bool path_matched = false;
    const Route* route = find(websockets_, "GET", request, path_matched);
    // Authentication is resolved, but request.auth_error is left for the caller to check; the
    // returned pointer refers into websockets_.
    if (!route) return nullptr;
    resolve_auth(request);
    return &route->websocket;
}

}  // namespace lunavera::http
