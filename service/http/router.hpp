#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "auth/auth_context.hpp"
#include "http/api_error.hpp"
#include "http/response.hpp"

// Routing without any transport header, so that handlers stay free of Beast.
namespace lunavera::http {

struct Request {
    std::string method;  // upper case: GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS
    std::string target;  // as sent: path and query
    std::string path;    // as sent (percent-encoded), without the query
    std::string query;   // raw, form-encoded query string after '?', possibly empty
    std::vector<std::pair<std::string, std::string>> headers;  // names lower-case
    std::string body;
    std::string remote_address;  // the client's IP address, as text

    // Resolved by the router before the handler runs. A missing token means anon;
    // a bad one sets auth_error (and the route answers it unless it handles it itself).
    auth::AuthContext auth;
    std::optional<ApiError> auth_error;

    // Path parameters of the matched pattern, percent-decoded (":name" and "*name").
    std::unordered_map<std::string, std::string> params;

    // First header of that name (case-insensitive), or nullptr.
    const std::string* header(std::string_view name) const;
    std::string_view param(std::string_view name) const;
};

struct RouteOptions {
    // When true the handler runs even with a bad token and reads req.auth_error itself
    // (sign-in routes, public files); otherwise the router answers the token error.
    bool handles_token_errors = false;
};

// A text frame that many sockets send without copying it.
using SharedText = std::shared_ptr<const std::string>;

// One upgraded websocket, handed to a websocket route. Safe to call from any thread;
// messages go out in the order they were sent.
class WebSocketConnection {
  public:
    virtual ~WebSocketConnection() = default;
    virtual void send_text(std::string text) = 0;
    virtual void send_text(SharedText text) = 0;
    virtual void close() = 0;
};

struct Outgoing {
    std::shared_ptr<WebSocketConnection> socket;
    SharedText text;
};

// Hands frames to many sockets at once, from any thread: a few tasks on the server's threads
// do the writes in parallel instead of one wake-up per socket on the caller's thread. Each
// socket gets its frames in the order of the calls.
void send_all(std::vector<Outgoing> frames);

// What a websocket route returns for one connection: it receives the frames. The
// connection drops its listener after on_close, which breaks any ownership cycle.
class WebSocketListener {
  public:
    virtual ~WebSocketListener() = default;
    virtual void on_text(std::string_view text) = 0;
    virtual void on_close() = 0;
};

using Handler = std::function<Response(Request&)>;
// Called before the upgrade is accepted; throw ApiError to refuse it with that answer.
using WebSocketHandler = std::function<std::shared_ptr<WebSocketListener>(
    const Request&, std::shared_ptr<WebSocketConnection>)>;
// Resolves the caller from the request headers; throws ApiError for a bad token.
using Authenticator = std::function<auth::AuthContext(const Request&)>;

class Router {
  public:
    // Pattern segments: literal, ":name" (one segment) or a last "*name" (the rest, may be
    // empty). When several routes match, the one with literal segments earliest wins.
    void add(std::string_view method, std::string_view pattern, Handler handler,
             RouteOptions options = {});
    void add_websocket(std::string_view pattern, WebSocketHandler handler);
    // Answers GET and HEAD requests that match no route (the interface's files).
    void set_fallback(Handler handler);
    void set_authenticator(Authenticator authenticator);
    // Work that routes do in the background stops with the server, before its threads and
    // sockets go.
    void on_stop(std::function<void()> fn);
    void stop() const;

    // Routes, authenticates and runs the handler; every error becomes a wire answer.
    Response dispatch(Request& request) const;
    // The websocket route for this request (params filled, auth resolved), or nullptr.
    const WebSocketHandler* match_websocket(Request& request) const;

  private:
    struct Segment {
        enum class Kind { literal, param, rest } kind;
        std::string text;
    };
    struct Route {
        std::string method;
        std::vector<Segment> segments;
        Handler handler;
        RouteOptions options;
        WebSocketHandler websocket;
    };

    static std::vector<Segment> parse_pattern(std::string_view pattern);
    static std::optional<std::vector<int>> match(const Route& route,
                                                 const std::vector<std::string>& parts,
                                                 std::unordered_map<std::string, std::string>& out);
    const Route* find(const std::vector<Route>& routes, std::string_view method, Request& request,
                      bool& path_matched) const;
    void resolve_auth(Request& request) const;

    std::vector<Route> routes_;
    std::vector<Route> websockets_;
    Handler fallback_;
    Authenticator authenticator_;
    std::vector<std::function<void()>> on_stop_;
};

// Percent-decoding of one path segment (no '+' rule) and of form values ('+' is a space).
std::string percent_decode(std::string_view text, bool plus_is_space);
// The query string as decoded key/value pairs, in order, keys may repeat.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view query);

}  // namespace lunavera::http
