/*
 * Builds the running service: App's constructor prepares the data folder, loads or creates the
 * signing secret in it, opens the store and then the sign-in service on that store, and
 * build_router binds every route area to the same App.
 */
#include "app.hpp"

#include <sys/stat.h>

#include "auth/routes.hpp"
#include "auth/secret.hpp"
#include "http/static_files.hpp"
#include "realtime/routes.hpp"
#include "rest/routes.hpp"
#include "rpc/routes.hpp"
#include "storage/routes.hpp"

namespace lunavera {

namespace {

// Runs inside App's member initializer before the secret is loaded, so the folder exists with
// owner-only permissions before anything is written into it; returning the path lets it be used
// inline.
const std::filesystem::path& prepared_data_dir(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

auth::AuthOptions auth_options(const std::string& secret) {
    auth::AuthOptions options;
    options.secret = secret;
    return options;
}

}  // namespace

std::filesystem::path database_file(const std::filesystem::path& data_dir) {
    return data_dir / "lunavera.db";
}

// The initializers read settings and store, so these members must keep their declared order in
// App.
App::App(Settings settings_in)
    : settings(std::move(settings_in)),
      jwt_secret(auth::load_or_create_secret(prepared_data_dir(settings.data_dir))),
      store(database_file(settings.data_dir), settings.store_options),
      auth(store, auth_options(jwt_secret)) {}

http::Router build_router(App& app) {
    http::Router router;
    // The authenticator captures app by reference, so the App must outlive the router.
    router.set_authenticator(
        [&app](const http::Request& request) { return app.auth.authenticate(request); });
    auth::bind_auth_routes(router, app);
    realtime::bind_realtime_routes(router, app);
    rest::bind_rest_routes(router, app);
    rpc::bind_rpc_routes(router, app);
    storage::bind_storage_routes(router, app);
    // Without a ui_dir no fallback is set.
    if (app.settings.ui_dir) router.set_fallback(http::static_files(*app.settings.ui_dir));
    return router;
}

}  // namespace lunavera
