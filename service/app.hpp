#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "auth/auth_service.hpp"
#include "http/router.hpp"
#include "rest/answer_bounds.hpp"
#include "store/store.hpp"

namespace lunavera {

struct Settings {
    std::filesystem::path data_dir;               // created on first start (mode 0700)
    std::optional<std::filesystem::path> ui_dir;  // a built interface to serve, if any
    std::string public_url;                       // set once serving, e.g. "http://127.0.0.1:54321"
    std::int64_t max_rows = 1000;                 // the most rows one read answers
    store::StoreOptions store_options;
    rest::AnswerBounds answer_bounds;
};

// Everything a route needs: the settings, the signing secret, the store (with its change
// feed: store.subscribe) and the sign-in service.
struct App {
    explicit App(Settings settings);
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Settings settings;
    std::string jwt_secret;
    store::Store store;
    auth::AuthService auth;
};

// The file of the database inside a data folder.
std::filesystem::path database_file(const std::filesystem::path& data_dir);

// Every route of the service: one bind_<area>_routes call per area folder.
http::Router build_router(App& app);

}  // namespace lunavera
