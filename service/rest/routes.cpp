/*
 * Registers the same handler for GET, POST, PATCH and DELETE on /rest/v1/:table, passing the app's
 * store, row cap and answer bounds.
 */
#include "rest/routes.hpp"

#include "app.hpp"
#include "rest/table_handler.hpp"

namespace lunavera::rest {

void bind_rest_routes(http::Router& router, App& app) {
    for (const char* method : {"GET", "POST", "PATCH", "DELETE"}) {
        router.add(method, "/rest/v1/:table", [&app](http::Request& request) {
            return handle_table_request(app.store, request, app.settings.max_rows,
                                        app.settings.answer_bounds);
        });
    }
}

}  // namespace lunavera::rest
