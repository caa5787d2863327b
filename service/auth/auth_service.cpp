/*
 * Issues and checks sign-in tokens: password_grant and refresh_grant create or rotate a session
 * with its refresh token and answer with a signed access token, while authenticate turns a
 * request's bearer token or apikey into an AuthContext by verifying the token and then reading the
 * session and role from the store. Access tokens carry their session id, so once logout deletes a
 * session every token of it fails in authenticate_token; logout then tells registered listeners
 * which sessions ended. Failed password attempts are counted by limiter_, keyed by address and
 * e-mail, and every time comes from options_.now.
 */
#include "auth/auth_service.hpp"

#include <boost/json.hpp>
#include <chrono>

#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "store/timestamp.hpp"

namespace lunavera::auth {

namespace {

using http::ApiError;

constexpr std::string_view kAudience = "authenticated";
constexpr std::string_view kIssuer = "lunavera";
// The anonymous key never expires in practice; fixed times keep it stable per secret.
constexpr std::int64_t kAnonIssuedAt = 1767225600;  // 2026-01-01
constexpr std::int64_t kAnonExpiry = 4102444800;    // 2100-01-01

// The default clock, in whole seconds since the epoch, used when the options give none.
std::int64_t system_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string timestamp_of(std::int64_t seconds) {
    return store::format_timestamp(
        std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
}

// Every token problem is a 401; malformed, and any value not named here, falls to the final "could
// not be decoded" answer.
ApiError token_error(TokenProblem problem) {
    switch (problem) {
        case TokenProblem::expired:
            return ApiError::unauthorized("PGRST303", "JWT expired");
        case TokenProblem::unsupported_algorithm:
            return ApiError::unauthorized("PGRST301", "JWT algorithm is not supported");
        case TokenProblem::bad_signature:
            return ApiError::unauthorized("PGRST301", "JWT signature does not match");
        case TokenProblem::malformed:
            break;
    }
    return ApiError::unauthorized("PGRST301", "JWT could not be decoded");
}

ApiError invalid_grant(std::string code, std::string message) {
    return ApiError(400, std::move(code), std::move(message));
}

// Returns an empty view when the claim is missing or not a string, so callers treat absent and
// empty alike; the view points into claims and is valid only while claims lives.
std::string_view string_claim(const boost::json::object& claims, std::string_view name) {
    const auto* value = claims.if_contains(name);
    if (!value || !value->is_string()) return {};
    return value->as_string();
}

// Authorization wins over apikey: its "bearer " prefix is matched case-insensitively and must be
// followed by at least one character, and any other Authorization value throws instead of falling
// back to apikey. With neither header the result is empty, which authenticate treats as anonymous.
std::string bearer_of(const http::Request& request) {
    if (const auto* authorization = request.header("authorization")) {
        std::string_view text(*authorization);
        if (text.size() > 7 && http::iequals(text.substr(0, 7), "bearer ")) {
            return std::string(text.substr(7));
        }
        throw ApiError::unauthorized("PGRST301", "Authorization header is not a bearer token");
    }
    if (const auto* apikey = request.header("apikey")) return *apikey;
    return {};
}

}  // namespace

AuthService::AuthService(store::Store& store, AuthOptions options)
    : store_(store),
      options_(std::move(options)),
      limiter_(options_.max_failed_sign_ins, options_.failed_sign_in_window_seconds) {
    // Tests may pass their own clock; otherwise the system clock is used.
    if (!options_.now) options_.now = system_now;
}

// The token has role anon and no aud, sub or session_id, which authenticate_token turns into the
// anonymous context.
std::string AuthService::anon_key() const {
    boost::json::object claims;
    claims["iss"] = "supabase";
    claims["ref"] = "lunavera";
    claims["role"] = "anon";
    claims["iat"] = kAnonIssuedAt;
    claims["exp"] = kAnonExpiry;
    return sign_token(claims, options_.secret);
}

AuthContext AuthService::authenticate(const http::Request& request) const {
    const std::string token = bearer_of(request);
    if (token.empty()) return AuthContext::anonymous();
    return authenticate_token(token);
}

// Labels a caller for counting: a verified token with role authenticated and a subject gives "user
// <sub>", anything else, including an expired token or a bad header, gives "address <remote
// address>". The session is not checked here.
std::string AuthService::caller_of(const http::Request& request) const {
    try {
        auto verified = verify_token(bearer_of(request), options_.secret, options_.now());
        if (const auto* claims = std::get_if<boost::json::object>(&verified)) {
            const auto user = string_claim(*claims, "sub");
            if (string_claim(*claims, "role") == "authenticated" && !user.empty()) {
                return "user " + std::string(user);
            }
        }
    } catch (const ApiError&) {
        // a malformed Authorization header: counted by address
    }
    return "address " + request.remote_address;
}

// Order of checks: signature and expiry, the anon shortcut, role and audience, subject and
// session, and last the store, so a well-signed token still fails once its session is gone.
AuthContext AuthService::authenticate_token(std::string_view token) const {
    auto verified = verify_token(token, options_.secret, options_.now());
    if (const auto* problem = std::get_if<TokenProblem>(&verified)) throw token_error(*problem);
    const auto& claims = std::get<boost::json::object>(verified);
    const auto role = string_claim(claims, "role");
    // An anon token returns before the audience check, since the anon key carries no aud.
    if (role == "anon") return AuthContext::anonymous();
    if (role != "authenticated" || string_claim(claims, "aud") != kAudience) {
        throw ApiError::unauthorized("PGRST301", "JWT role is not accepted");
    }
    const std::string user_id(string_claim(claims, "sub"));
    const std::string session_id(string_claim(claims, "session_id"));
    if (user_id.empty() || session_id.empty()) {
        throw ApiError::unauthorized("PGRST301", "JWT lacks its subject or session");
    }
    // The session must still exist (sign-out ends it) and the role is read afresh, so a
    // changed role takes effect at once.
    auto context = store_.read([&](store::Connection& db) -> std::optional<AuthContext> {
        // The LEFT JOINs keep the row when the profile or its role is missing, so the user is
        // still found with role none; only a missing session, or one of another user, gives no
        // row.
        auto& stmt = db.cached(
            "SELECT u.email, r.name FROM auth_sessions s JOIN auth_users u ON u.id = s.user_id "
            "LEFT JOIN profiles p ON p.id = u.id LEFT JOIN roles r ON r.id = p.role_id "
            "WHERE s.id = ? AND s.user_id = ?");
        // Binding the user id too means a token's session must belong to its own subject.
        stmt.bind(1, session_id).bind(2, user_id);
        if (!stmt.step()) return std::nullopt;
        AuthContext found;
        found.kind = Principal::user;
        found.user_id = user_id;
        found.session_id = session_id;
        found.email = stmt.column_text(0);
        // A role name that is not one of the staff roles also becomes none.
        if (!stmt.is_null(1)) {
            found.role = staff_role_from_name(stmt.column_view(1)).value_or(StaffRole::none);
        }
        // Resetting the cached statement lets the next call bind it again.
        stmt.reset();
        return found;
    });
    if (!context) {
        throw ApiError::unauthorized("session_not_found",
                                     "Session from session_id claim in JWT does not exist");
    }
    return *context;
}

// email_confirmed_at, confirmed_at and updated_at all take created_at, and an empty
// last_sign_in_at becomes JSON null.
boost::json::object AuthService::user_object(const Account& account) const {
    boost::json::object app_metadata;
    app_metadata["provider"] = "email";
    app_metadata["providers"] = boost::json::array{"email"};
    boost::json::object user;
    user["id"] = account.id;
    user["aud"] = kAudience;
    user["role"] = "authenticated";
    user["email"] = account.email;
    user["email_confirmed_at"] = account.created_at;
    user["phone"] = "";
    user["confirmed_at"] = account.created_at;
    if (account.last_sign_in_at.empty()) {
        user["last_sign_in_at"] = nullptr;
    } else {
        user["last_sign_in_at"] = account.last_sign_in_at;
    }
    user["app_metadata"] = std::move(app_metadata);
    user["user_metadata"] = boost::json::object{};
    user["identities"] = boost::json::array{};
    user["created_at"] = account.created_at;
    user["updated_at"] = account.created_at;
    user["is_anonymous"] = false;
    return user;
}

// expires_at is issued plus access_token_seconds, e.g. issued 1000 with 3600 gives 4600; the
// refresh token is returned in plain text, while the callers store only its hash.
boost::json::object AuthService::token_answer(const Account& account, const std::string& session_id,
                                              const std::string& refresh_token) const {
    const auto issued = options_.now();
    const auto expires = issued + options_.access_token_seconds;
    boost::json::object amr_entry;
    amr_entry["method"] = "password";
    amr_entry["timestamp"] = issued;
    boost::json::object claims;
    claims["aud"] = kAudience;
    claims["exp"] = expires;
    claims["iat"] = issued;
    claims["iss"] = kIssuer;
    claims["sub"] = account.id;
    claims["email"] = account.email;
    claims["phone"] = "";
    claims["app_metadata"] =
        boost::json::object{{"provider", "email"}, {"providers", boost::json::array{"email"}}};
    claims["user_metadata"] = boost::json::object{};
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    claims["amr"] = boost::json::array{amr_entry};
    claims["session_id"] = session_id;
    claims["is_anonymous"] = false;

    boost::json::object answer;
    answer["access_token"] = sign_token(claims, options_.secret);
    answer["token_type"] = "bearer";
    answer["expires_in"] = options_.access_token_seconds;
    answer["expires_at"] = expires;
    answer["refresh_token"] = refresh_token;
    answer["user"] = user_object(account);
    return answer;
}

boost::json::object AuthService::password_grant(std::string_view email, std::string_view password,
                                                std::string_view address) {
    // One reading of the clock serves the limiter, the refresh token's creation time and
    // last_sign_in_at.
    const auto now = options_.now();
    // The limiter is asked before the lookup, so a blocked caller gets no answer about the
    // password at all.
    if (!limiter_.allowed(address, email, now)) {
        throw ApiError::too_many_requests("over_request_rate_limit",
                                          "Too many sign-in attempts; try again later");
    }
    struct Found {
        Account account;
        std::string hash;
    };
    auto found = store_.read([&](store::Connection& db) -> std::optional<Found> {
        auto& stmt = db.cached(
            "SELECT id, email, password_hash, created_at, coalesce(last_sign_in_at, '') "
            "FROM auth_users WHERE email = ? COLLATE NOCASE");
        stmt.bind(1, std::string(email));
        if (!stmt.step()) return std::nullopt;
        Found f{
            {stmt.column_text(0), stmt.column_text(1), stmt.column_text(3), stmt.column_text(4)},
            stmt.column_text(2)};
        stmt.reset();
        return f;
    });
    // An unknown e-mail spends the same password check, so that the answer's time does not
    // tell which accounts exist.
    const bool verified = verify_password(found ? found->hash : kDummyPasswordHash, password);
    // An unknown e-mail and a wrong password give the same error and both count as a failure.
    if (!found || !verified) {
        limiter_.failed(address, email, now);
        throw invalid_grant("invalid_credentials", "Invalid login credentials");
    }
    limiter_.succeeded(address, email);
    // Only the SHA-256 hex of the refresh token is stored; the plain token goes to the client
    // alone.
    const std::string refresh_token = random_token(32);
    // Set before the write so the answer's user object shows this sign-in.
    found->account.last_sign_in_at = timestamp_of(now);
    // The session, its first refresh token and the sign-in time are written in one write.
    const auto session_id = store_.write(AuthContext::anonymous(), [&](store::Connection& db) {
        const store::Value user[] = {found->account.id};
        const std::string id =
            db.query_text("INSERT INTO auth_sessions(user_id) VALUES (?) RETURNING id", user)
                .value();
        auto token = db.prepare(
            "INSERT INTO auth_refresh_tokens(token_hash, session_id, created_at_unix) "
            "VALUES (?, ?, ?)");
        token.bind(1, sha256_hex(refresh_token)).bind(2, id).bind(3, now);
        token.run();
        auto touch = db.prepare("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?");
        touch.bind(1, found->account.last_sign_in_at).bind(2, found->account.id);
        touch.run();
        return id;
    });
    return token_answer(found->account, session_id, refresh_token);
}

// Rotates a refresh token: the presented token is found by its hash, may be presented again within
// refresh_reuse_seconds of its first use, and each accepted use stores a new token for the same
// session.
boost::json::object AuthService::refresh_grant(std::string_view refresh_token) {
    const auto now = options_.now();
    const std::string presented_hash = sha256_hex(refresh_token);
    // The new token is drawn before the write, so the closure only stores its hash.
    const std::string next_token = random_token(32);
    struct Rotated {
        Account account;
        std::string session_id;
    };
    auto rotated = store_.write(AuthContext::anonymous(), [&](store::Connection& db) {
        auto find = db.prepare(
            "SELECT t.session_id, t.used_at_unix, u.id, u.email, u.created_at, "
            "coalesce(u.last_sign_in_at, '') FROM auth_refresh_tokens t "
            "JOIN auth_sessions s ON s.id = t.session_id JOIN auth_users u ON u.id = s.user_id "
            "WHERE t.token_hash = ?");
        find.bind(1, presented_hash);
        // Also reached when the token's session or user no longer exists, because the joins then
        // give no row.
        if (!find.step()) {
            throw invalid_grant("refresh_token_not_found",
                                "Invalid Refresh Token: Refresh Token Not Found");
        }
        Rotated r{
            {find.column_text(2), find.column_text(3), find.column_text(4), find.column_text(5)},
            find.column_text(0)};
        // Worked case: first used at 1000 with a reuse window of 10, a request at 1008 passes (8
        // is not over 10) and one at 1011 is refused; a never-used token has a null used_at and
        // always passes.
        if (!find.is_null(1) && now - find.column_int(1) > options_.refresh_reuse_seconds) {
            throw invalid_grant("refresh_token_already_used",
                                "Invalid Refresh Token: Already Used");
        }
        find.reset();
        // coalesce keeps the first use time, so the reuse window counts from the first use, not
        // the latest.
        auto mark = db.prepare(
            "UPDATE auth_refresh_tokens SET used_at_unix = coalesce(used_at_unix, ?) "
            "WHERE token_hash = ?");
        mark.bind(1, now).bind(2, presented_hash);
        mark.run();
        // The new token points at the same session, so the session id in the access token stays
        // the same across refreshes.
        auto insert = db.prepare(
            "INSERT INTO auth_refresh_tokens(token_hash, session_id, created_at_unix) "
            "VALUES (?, ?, ?)");
        insert.bind(1, sha256_hex(next_token)).bind(2, r.session_id).bind(3, now);
        insert.run();
        return r;
    });
    return token_answer(rotated.account, rotated.session_id, next_token);
}

// Reads the account by the context's user id; a deleted account gives 403 rather than 401.
boost::json::object AuthService::user_json(const AuthContext& who) const {
    auto account = store_.read([&](store::Connection& db) -> std::optional<Account> {
        auto& stmt = db.cached(
            "SELECT id, email, created_at, coalesce(last_sign_in_at, '') FROM auth_users "
            "WHERE id = ?");
        stmt.bind(1, who.user_id);
        if (!stmt.step()) return std::nullopt;
        Account a{stmt.column_text(0), stmt.column_text(1), stmt.column_text(2),
                  stmt.column_text(3)};
        stmt.reset();
        return a;
    });
    if (!account) {
        throw ApiError(403, "user_not_found", "User from sub claim in JWT does not exist");
    }
    return user_object(*account);
}

// An empty or "global" scope ends all the user's sessions, "local" only the caller's, "others" all
// but the caller's; any other value is refused before the store is touched.
void AuthService::logout(const AuthContext& who, std::string_view scope) {
    std::string sql;
    if (scope.empty() || scope == "global") {
        sql = "DELETE FROM auth_sessions WHERE user_id = ?1 RETURNING id";
    } else if (scope == "local") {
        sql = "DELETE FROM auth_sessions WHERE user_id = ?1 AND id = ?2 RETURNING id";
    } else if (scope == "others") {
        sql = "DELETE FROM auth_sessions WHERE user_id = ?1 AND id <> ?2 RETURNING id";
    } else {
        throw ApiError(400, "validation_failed",
                       "Parameter scope must be one of global, local, others");
    }
    auto ended = store_.write(who, [&](store::Connection& db) {
        auto stmt = db.prepare(sql);
        stmt.bind(1, who.user_id);
        // Only the local and others statements have a second parameter for the caller's session
        // id.
        if (stmt.parameter_count() > 1) stmt.bind(2, who.session_id);
        std::vector<std::string> ids;
        while (stmt.step()) ids.push_back(stmt.column_text(0));
        return ids;
    });
    // Listeners are told only when at least one session was deleted.
    if (ended.empty()) return;
    std::vector<SessionsEnded> listeners;
    {
        std::lock_guard lock(listeners_mutex_);
        listeners = listeners_;
    }
    for (const auto& listener : listeners) listener(ended);
}

// Listeners are kept for the service's lifetime and called in the order they were added.
void AuthService::on_sessions_ended(SessionsEnded listener) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.push_back(std::move(listener));
}

}  // namespace lunavera::auth
