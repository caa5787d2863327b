/*
 * Binds the three /auth/v1 endpoints to the router and gives them the answer shape the sign-in
 * client expects. Each handler runs inside guarded, which turns an ApiError or any other exception
 * into a JSON error body and demotes statuses of 500 and above to 400. Success and error answers
 * alike pass through versioned and so carry the version header. The routes are registered with
 * handles_token_errors set; signed_in_user reads request.auth_error itself to choose between 403
 * and 401. The work of each grant, user lookup and logout is left to app.auth.
 */
#include "auth/routes.hpp"

#include <boost/json.hpp>

#include "app.hpp"

namespace lunavera::auth {

namespace {

using http::ApiError;
using http::Request;
using http::Response;

// The hosted sign-in service answers with this version header; the client reads error
// codes only when it sees it.
constexpr std::string_view kApiVersion = "2024-01-01";

// Takes the response by value and hands it back, so it can wrap a freshly built answer in one
// expression.
Response versioned(Response response) {
    response.set_header("X-Supabase-Api-Version", std::string(kApiVersion));
    return response;
}

Response error_answer(const ApiError& error) {
    boost::json::object body;
    // Each field is written under two names, code/error_code and message/msg, so a client reading
    // either spelling finds it.
    body["code"] = error.code();
    body["error_code"] = error.code();
    body["message"] = error.message();
    body["msg"] = error.message();
    return versioned(Response::json(error.status(), boost::json::serialize(body)));
}

boost::json::object body_object(const Request& request) {
    boost::system::error_code ec;
    auto value = boost::json::parse(request.body, ec);
    // A body that parses but is not an object, such as [] or a bare number, is refused with the
    // same bad_json answer as broken JSON.
    if (ec || !value.is_object()) {
        throw ApiError(400, "bad_json", "Could not parse request body as JSON");
    }
    return std::move(value.as_object());
}

std::string string_field(const boost::json::object& body, std::string_view name) {
    const auto* value = body.if_contains(name);
    // A missing field and a field of another type, such as a number, both come back as an empty
    // string, so callers test one condition: empty.
    if (!value || !value->is_string()) return {};
    return std::string(value->as_string());
}

std::string query_value(const Request& request, std::string_view name) {
    // The first matching key wins. An absent key gives an empty string, which the token route then
    // treats as an unsupported grant.
    for (auto& [key, value] : http::parse_form(request.query)) {
        if (key == name) return value;
    }
    return {};
}

// The user of a user token. An ended session or a bad token is a 403, on which the client
// drops its stored session.
const AuthContext& signed_in_user(const Request& request) {
    // A token error is checked before anything else. Only the code session_not_found keeps its
    // name; every other token fault is answered as bad_jwt, keeping the original message.
    if (request.auth_error) {
        const bool ended = request.auth_error->code() == "session_not_found";
        throw ApiError(403, ended ? "session_not_found" : "bad_jwt", request.auth_error->message());
    }
    // With no token error but a caller that is not a user, the answer is 401 rather than 403.
    if (!request.auth.is_user()) {
        throw ApiError(401, "no_authorization", "This endpoint requires a signed-in user's token");
    }
    return request.auth;
}

// Auth answers never use 5xx: the client would take them for network faults.
template <class F>
Response guarded(F&& body) {
    try {
        return body();
    } catch (const ApiError& error) {
        // For example, ApiError(503, "x", "m") becomes a 400 unexpected_failure that keeps the
        // message "m" but drops the code "x".
        if (error.status() >= 500) {
            return error_answer(ApiError(400, "unexpected_failure", error.message()));
        }
        return error_answer(error);
    } catch (const std::exception&) {
        return error_answer(
            ApiError(400, "unexpected_failure", "The request could not be handled"));
    }
}

}  // namespace

void bind_auth_routes(http::Router& router, App& app) {
    // Given to each of the three routes. The user and logout routes read request.auth_error
    // through signed_in_user.
    const http::RouteOptions own_tokens{.handles_token_errors = true};

    router.add(
        "POST", "/auth/v1/token",
        [&app](Request& request) {
            return guarded([&] {
                // grant_type comes from the query string, not the body. The body is parsed before
                // the grant is checked, so an unknown grant with broken JSON is answered as
                // bad_json.
                const auto grant = query_value(request, "grant_type");
                const auto body = body_object(request);
                boost::json::object answer;
                if (grant == "password") {
                    const auto email = string_field(body, "email");
                    const auto password = string_field(body, "password");
                    // An empty string counts as missing, so {"email":""} or a numeric password
                    // fails here before app.auth is called.
                    if (email.empty() || password.empty()) {
                        throw ApiError(400, "validation_failed",
                                       "An email address and a password are required");
                    }
                    answer = app.auth.password_grant(email, password, request.remote_address);
                } else if (grant == "refresh_token") {
                    const auto token = string_field(body, "refresh_token");
                    if (token.empty()) {
                        throw ApiError(400, "refresh_token_not_found",
                                       "Invalid Refresh Token: Refresh Token Not Found");
                    }
                    answer = app.auth.refresh_grant(token);
                } else {
                    throw ApiError(400, "unsupported_grant_type",
                                   "grant_type must be password or refresh_token");
                }
                // Whatever object the grant returned is sent unchanged with status 200.
                return versioned(Response::json(200, boost::json::serialize(answer)));
            });
        },
        own_tokens);

    router.add(
        "GET", "/auth/v1/user",
        [&app](Request& request) {
            return guarded([&] {
                // Throws before app.auth is used whenever the token is bad or is not a user's.
                const auto& who = signed_in_user(request);
                return versioned(
                    Response::json(200, boost::json::serialize(app.auth.user_json(who))));
            });
        },
        own_tokens);

    router.add(
        "POST", "/auth/v1/logout",
        [&app](Request& request) {
            return guarded([&] {
                // The scope query value, empty when absent, is passed through without being read
                // here; the answer is an empty 204.
                app.auth.logout(signed_in_user(request), query_value(request, "scope"));
                return versioned(Response::empty(204));
            });
        },
        own_tokens);
}

}  // namespace lunavera::auth
