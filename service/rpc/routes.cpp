/*
 * Registers one POST route that sends a named remote call to its operation against the store. Each
 * request passes three gates in order. The name must be one of five known calls, the caller's role
 * must allow that call, and only then is the body parsed by that call's reader and the operation
 * run. Four results are wrapped as a JSON string. The stock movement result is assigned as a JSON
 * value directly. Every answer that gets this far is status 200 with the serialized value.
 */
#include "rpc/routes.hpp"

#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "access/policy.hpp"
#include "app.hpp"
#include "rpc/operations.hpp"
#include "rpc/refusals.hpp"

namespace lunavera::rpc {

namespace json = boost::json;

void bind_rpc_routes(http::Router& router, App& app) {
    router.add("POST", "/rest/v1/rpc/:name", [&app](http::Request& request) {
        const std::string name(request.param("name"));
        // An unknown name is answered as not found before any role check, so may_call only ever
        // sees one of these five names.
        if (name != "send_order" && name != "close_order" && name != "request_bill" &&
            name != "record_stock_movement" && name != "close_business_day") {
            throw http::ApiError::not_found(
                "PGRST202", "Could not find the function public." + name + " in the schema cache");
        }
        // The role check comes first, as in the hosted functions: a caller who may not call
        // learns nothing about the rows.
        if (!access::may_call(request.auth, name)) {
            // Whether the caller is a signed-in user is passed on to the refusal builder.
            throw refusals::forbidden(request.auth.is_user());
        }
        json::value answer;
        if (name == "send_order") {
            answer =
                json::string(send_order(app.store, request.auth, read_send_order(request.body)));
        } else if (name == "close_order") {
            answer =
                json::string(close_order(app.store, request.auth, read_close_order(request.body)));
        } else if (name == "request_bill") {
            answer = json::string(
                request_bill(app.store, request.auth, read_request_bill(request.body)));
        } else if (name == "record_stock_movement") {
            // Unlike the other four, this result is assigned without json::string, so the
            // operation's own value is serialized as it is.
            answer =
                record_stock_movement(app.store, request.auth, read_stock_movement(request.body));
        } else {
            answer = json::string(
                close_business_day(app.store, request.auth, read_close_business_day(request.body)));
        }
        return http::Response::json(200, json::serialize(answer));
    });
}

}  // namespace lunavera::rpc
