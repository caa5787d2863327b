/*
 * Drives Router::dispatch and the form helpers directly, with no sockets: each test builds Request
 * values the way the server would and checks the Response that comes back. Handlers made by
 * answer() echo their label plus every matched parameter, so an expected body shows both which
 * route won and how its parameters were decoded. Tests cover route precedence, 404 against 405,
 * HEAD, token errors with and without RouteOptions, how failures reach the wire, the fallback, and
 * query-string parsing.
 */
#include "http/router.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>

namespace lunavera::http {
namespace {

// Splits the target at the first '?' in the same way as the server's to_request; with no '?',
// substr(0, npos) keeps the whole target as the path and the query stays empty.
Request request(std::string method, std::string target) {
    Request r;
    r.method = std::move(method);
    r.target = target;
    const auto question = target.find('?');
    r.path = target.substr(0, question);
    if (question != std::string::npos) r.query = target.substr(question + 1);
    return r;
}

// Copies the parameters into a std::map so they are appended in key order, because the order of an
// unordered_map is not fixed; for example, "/rest/v1/orders" gives "table table=orders".
Handler answer(std::string text) {
    return [text](Request& r) {
        std::string body = text;
        for (const auto& [k, v] :
             std::map<std::string, std::string>(r.params.begin(), r.params.end()))
            body += " " + k + "=" + v;
        Response response;
        response.body = body;
        return response;
    };
}

// "/storage/v1/object/public/logos/..." fits both storage patterns; the public route must win
// because its literal "public" sits where the other pattern has ":bucket".
TEST(Router, PicksTheMostLiteralRouteAndDecodesParameters) {
    Router router;
    router.add("GET", "/rest/v1/:table", answer("table"));
    router.add("POST", "/rest/v1/rpc/:name", answer("rpc"));
    router.add("GET", "/storage/v1/object/public/:bucket/*path", answer("public"));
    router.add("GET", "/storage/v1/object/:bucket/*path", answer("object"));
    struct Case {
        const char* method;
        const char* target;
        int status;
        const char* body;
    };
    // "/rest/v1/rpc" as GET reaches :table because the rpc route is POST only and needs one more
    // segment. DELETE on a matched path gives 405, not 404. Too few or too many segments give 404,
    // since ":table" takes exactly one segment.
    const Case cases[] = {
        {"GET", "/rest/v1/orders?select=*", 200, "table table=orders"},
        {"POST", "/rest/v1/rpc/send_order", 200, "rpc name=send_order"},
        {"GET", "/rest/v1/rpc", 200, "table table=rpc"},
        {"GET", "/storage/v1/object/public/logos/a%20b/c.png", 200,
         "public bucket=logos path=a b/c.png"},
        {"GET", "/storage/v1/object/logos/x.png", 200, "object bucket=logos path=x.png"},
        {"DELETE", "/rest/v1/orders", 405, nullptr},
        {"GET", "/rest/v1", 404, nullptr},
        {"GET", "/rest/v1/orders/extra", 404, nullptr},
    };
    for (const auto& c : cases) {
        auto r = request(c.method, c.target);
        const auto response = router.dispatch(r);
        EXPECT_EQ(response.status, c.status) << c.target;
        // A null body marks an error case: the error answer must be JSON with all four keys,
        // whatever their values are.
        if (c.body) {
            EXPECT_EQ(response.body, c.body) << c.target;
        } else {
            const auto body = boost::json::parse(response.body).as_object();
            EXPECT_TRUE(body.contains("code") && body.contains("message") &&
                        body.contains("details") && body.contains("hint"))
                << c.target;
        }
    }
}

// HEAD runs the GET handler, and only the body is dropped; headers such as Content-Range must
// survive. The test looks the header up by its lower-case name.
TEST(Router, HeadRunsTheGetRouteWithoutBody) {
    Router router;
    router.add("GET", "/things", [](Request&) {
        Response r = Response::json(200, "[1,2]");
        r.set_header("Content-Range", "0-1/2");
        return r;
    });
    auto r = request("HEAD", "/things");
    const auto response = router.dispatch(r);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.empty());
    ASSERT_NE(response.header("content-range"), nullptr);
}

// The authenticator throws only for "Bearer bad", returns user "u1" for any other token, and
// returns an anonymous context when there is no header.
TEST(Router, BadTokensAreAnsweredUnlessTheRouteHandlesThem) {
    Router router;
    router.set_authenticator([](const Request& r) -> auth::AuthContext {
        const auto* token = r.header("authorization");
        if (token && *token == "Bearer bad") throw ApiError::unauthorized("PGRST301", "bad token");
        auth::AuthContext who;
        if (token) {
            who.kind = auth::Principal::user;
            who.user_id = "u1";
        }
        return who;
    });
    router.add("GET", "/data", [](Request& r) {
        Response response;
        response.body = r.auth.is_user() ? r.auth.user_id : "anon";
        return response;
    });
    router.add("GET", "/sign-in",
               [](Request& r) {
                   Response response;
                   response.body = r.auth_error ? "saw " + r.auth_error->code() : "fine";
                   return response;
               },
               {.handles_token_errors = true});

    auto good = request("GET", "/data");
    good.headers.emplace_back("authorization", "Bearer good");
    EXPECT_EQ(router.dispatch(good).body, "u1");
    auto none = request("GET", "/data");
    EXPECT_EQ(router.dispatch(none).body, "anon");
    auto bad = request("GET", "/data");
    bad.headers.emplace_back("authorization", "Bearer bad");
    // A route without handles_token_errors never runs its handler here; the router answers 401
    // with the ApiError's code in the JSON body.
    const auto refused = router.dispatch(bad);
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(boost::json::parse(refused.body).at("code").as_string(), "PGRST301");
    // With handles_token_errors the handler runs despite the bad token and reads the error code
    // from auth_error.
    auto own = request("GET", "/sign-in");
    own.headers.emplace_back("authorization", "Bearer bad");
    EXPECT_EQ(router.dispatch(own).body, "saw PGRST301");
}

// An ApiError's status and details reach the body, and an absent hint is written as JSON null. Any
// other exception becomes a 500 whose body must not contain the exception's message.
TEST(Router, FailuresBecomeWireErrorsWithoutInternals) {
    Router router;
    router.add("GET", "/api", [](Request&) -> Response {
        throw ApiError::not_acceptable("PGRST116",
                                       "Cannot coerce the result to a single JSON object",
                                       "The result contains 0 rows");
    });
    router.add("GET", "/crash",
               [](Request&) -> Response { throw std::runtime_error("secret detail"); });
    auto api = request("GET", "/api");
    const auto response = router.dispatch(api);
    EXPECT_EQ(response.status, 406);
    const auto body = boost::json::parse(response.body);
    EXPECT_EQ(body.at("details").as_string(), "The result contains 0 rows");
    EXPECT_TRUE(body.at("hint").is_null());
    auto crash = request("GET", "/crash");
    const auto crashed = router.dispatch(crash);
    EXPECT_EQ(crashed.status, 500);
    EXPECT_EQ(crashed.body.find("secret detail"), std::string::npos);
}

// The fallback answers an unrouted GET; a POST to the same path gets 404 instead of the fallback.
TEST(Router, FallbackServesUnroutedGetsOnly) {
    Router router;
    router.add("GET", "/rest/v1/:table", answer("table"));
    router.set_fallback(answer("file"));
    auto page = request("GET", "/dashboard");
    EXPECT_EQ(router.dispatch(page).body, "file");
    auto post = request("POST", "/dashboard");
    EXPECT_EQ(router.dispatch(post).status, 404);
}

// '+' becomes a space while "%2B" becomes a literal plus. Repeated keys are kept in order, "flag"
// with no '=' gets an empty value, and the malformed escape "%zz" is kept as written. Without
// plus_is_space, '+' stays as it is.
TEST(Form, DecodesPlusAsSpaceAndPercentAsUtf8) {
    const auto pairs =
        parse_form("name=eq.%C3%87ay+%28b%C3%BCy%C3%BCk%29%2C+2+%2B+1&a=1&a=2&flag&bad=%zz");
    ASSERT_EQ(pairs.size(), 5u);
    EXPECT_EQ(pairs[0].second, "eq.Çay (büyük), 2 + 1");
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"a", "1"}));
    EXPECT_EQ(pairs[2].second, "2");
    EXPECT_EQ(pairs[3], (std::pair<std::string, std::string>{"flag", ""}));
    EXPECT_EQ(pairs[4].second, "%zz");
    EXPECT_EQ(percent_decode("a+b%2Fc", false), "a+b/c");
}

}  // namespace
}  // namespace lunavera::http
