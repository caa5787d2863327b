#pragma once

#include <boost/json/object.hpp>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "auth/auth_context.hpp"
#include "auth/sign_in_limiter.hpp"
#include "http/router.hpp"
#include "store/store.hpp"

namespace lunavera::auth {

struct AuthOptions {
    std::string secret;
    std::int64_t access_token_seconds = 3600;
    // A rotated refresh token still works this long (two tabs refreshing at once).
    std::int64_t refresh_reuse_seconds = 10;
    int max_failed_sign_ins = 10;
    std::int64_t failed_sign_in_window_seconds = 15 * 60;
    // Seconds since the epoch; tests fix it.
    std::function<std::int64_t()> now;
};

// Sign-in, sessions with rotating refresh tokens, and who is calling.
class AuthService {
  public:
    AuthService(store::Store& store, AuthOptions options);

    // The caller of a request: the Authorization bearer token, else the apikey header,
    // else anon. A bad, forged, expired or ended token throws ApiError (401).
    AuthContext authenticate(const http::Request& request) const;
    AuthContext authenticate_token(std::string_view token) const;

    // Whom a request's cost is counted against: the user of a validly signed user token (the
    // session is not looked up), else the client's address.
    std::string caller_of(const http::Request& request) const;

    // The anonymous key: a token with role "anon", stable for a given secret.
    std::string anon_key() const;

    // The token answers of /auth/v1/token; failures throw ApiError (always 4xx).
    // `address` is the client's: failed attempts are limited per address and e-mail.
    boost::json::object password_grant(std::string_view email, std::string_view password,
                                       std::string_view address = {});
    boost::json::object refresh_grant(std::string_view refresh_token);
    boost::json::object user_json(const AuthContext& who) const;
    // scope: "global" (every session of the user), "local" (this one), "others".
    void logout(const AuthContext& who, std::string_view scope);

    // Told, after the commit, the ids of the sessions each sign-out ended.
    using SessionsEnded = std::function<void(const std::vector<std::string>& sessions)>;
    void on_sessions_ended(SessionsEnded listener);

    std::int64_t now() const { return options_.now(); }

  private:
    struct Account {
        std::string id;
        std::string email;
        std::string created_at;
        std::string last_sign_in_at;
    };
    boost::json::object token_answer(const Account& account, const std::string& session_id,
                                     const std::string& refresh_token) const;
    boost::json::object user_object(const Account& account) const;

    store::Store& store_;
    AuthOptions options_;
    SignInLimiter limiter_;
    std::mutex listeners_mutex_;
    std::vector<SessionsEnded> listeners_;
};

}  // namespace lunavera::auth
