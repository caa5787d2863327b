#pragma once

// A local service in a temporary folder with one signed-in administrator, for the benchmarks
// that drive the store and the HTTP routes in-process.

#include <string>
#include <utility>

#include "app.hpp"
#include "auth/accounts.hpp"
#include "store/test_folder.hpp"

namespace lunavera::bench {

struct BenchService {
    testing::TestFolder folder;
    App app;
    std::string token;        // the administrator's access token, for HTTP clients
    auth::AuthContext admin;  // the same administrator, for in-process calls

    BenchService() : app(settings(folder)) {
        const std::string password = "bench-password-1";
        auth::create_account(app.store, {"bench@example.invalid", password, "admin", "Bench"});
        const auto grant = app.auth.password_grant("bench@example.invalid", password);
        token = std::string(grant.at("access_token").as_string());
        admin.kind = auth::Principal::user;
        admin.role = auth::StaffRole::admin;
        admin.user_id = std::string(grant.at("user").at("id").as_string());
    }

  private:
    static Settings settings(const testing::TestFolder& folder) {
        Settings s;
        s.data_dir = folder.path() / "data";
        s.store_options.consume_changes = true;
        return s;
    }
};

}  // namespace lunavera::bench
