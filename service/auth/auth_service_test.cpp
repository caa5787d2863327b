/*
 * Exercises AuthService and account creation against a real store in a temporary folder, with a
 * clock the test moves by hand. Each test builds a Fixture, creates accounts with create_account,
 * signs in with password_grant, then feeds the access token back through authenticate as a bearer
 * header or the refresh token through refresh_grant. Refusals are checked through the ApiError's
 * status or code, caught by two small helpers, so a test asserts on the outcome without its own
 * try block. The logout test also registers a sessions-ended listener and compares what it was
 * told with each sign-out.
 */
#include "auth/auth_service.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "auth/accounts.hpp"
#include "auth/jwt.hpp"
#include "store/test_folder.hpp"

namespace lunavera::auth {
namespace {

using http::ApiError;

// The service and sign_token here share this secret, so a token built by hand in a test carries a
// signature the service's check accepts.
constexpr std::string_view kSecret = "a-test-secret-of-at-least-thirty-two-chars";

// A service on a fresh store with a clock the test moves.
struct Fixture {
    lunavera::testing::TestFolder folder;
    // Members are initialised in declaration order: the folder exists before the store opens
    // inside it, and auth comes last so the store and the clock it reads are ready.
    store::Store store{folder.path() / "db"};
    std::int64_t clock = 1'800'000'000;
    AuthService auth{store, options()};

    AuthOptions options() {
        AuthOptions o;
        o.secret = std::string(kSecret);
        // Captures the fixture itself, so each later change to clock is seen by the service on its
        // next call.
        o.now = [this] { return clock; };
        return o;
    }

    http::Request bearer(const std::string& token) const {
        http::Request r;
        // Builds a request that carries only the bearer header, which authenticate reads ahead of
        // any apikey.
        r.headers.emplace_back("authorization", "Bearer " + token);
        return r;
    }
};

// Runs fn and returns the status of the ApiError it throws, or 200 when it returns normally; any
// other exception type passes through and fails the test.
int status_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ApiError& error) {
        return error.status();
    }
    return 200;
}

// Like status_of, but returns the error's code string, and an empty string when nothing is thrown.
std::string code_of(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const ApiError& error) {
        return error.code();
    }
    return "";
}

TEST(AuthService, TokensIdentifyTheUserAndTheirRoleUntilTheyExpire) {
    Fixture f;
    const auto id = create_account(f.store, {"w@x.test", "password-1", "waiter", "Ali"});
    // The address is typed in a different case than at creation, yet the sign-in succeeds and
    // who.email below comes back as stored.
    const auto answer = f.auth.password_grant("W@x.test", "password-1");
    const std::string token(answer.at("access_token").as_string());
    EXPECT_EQ(answer.at("expires_in").as_int64(), 3600);
    EXPECT_EQ(answer.at("expires_at").as_int64(), f.clock + 3600);

    const auto who = f.auth.authenticate(f.bearer(token));
    EXPECT_TRUE(who.is_user());
    EXPECT_EQ(who.user_id, id);
    EXPECT_EQ(who.email, "w@x.test");
    EXPECT_EQ(who.role, StaffRole::waiter);

    // With the default 3600-second lifetime a token issued at clock T carries exp T+3600: at
    // T+3599 it still passes, and at exactly T+3600 the now >= exp check refuses it, which
    // surfaces as PGRST303.
    f.clock += 3599;
    EXPECT_TRUE(f.auth.authenticate(f.bearer(token)).is_user());
    f.clock += 1;
    EXPECT_EQ(code_of([&] { f.auth.authenticate(f.bearer(token)); }), "PGRST303");
}

TEST(AuthService, AnonKeyAndMissingTokensAreAnonymous) {
    Fixture f;
    // The anon key is a validly signed token, so it is accepted as a bearer token but names no
    // user.
    EXPECT_FALSE(f.auth.authenticate(f.bearer(f.auth.anon_key())).is_user());
    EXPECT_FALSE(f.auth.authenticate(http::Request{}).is_user());
    http::Request apikey_only;
    apikey_only.headers.emplace_back("apikey", f.auth.anon_key());
    EXPECT_FALSE(f.auth.authenticate(apikey_only).is_user());
    // A token of another role than the two the service issues is refused.
    const auto service_role = sign_token({{"role", "service_role"}}, kSecret);
    EXPECT_EQ(status_of([&] { f.auth.authenticate(f.bearer(service_role)); }), 401);
    http::Request basic;
    // A scheme other than Bearer is refused with 401 rather than treated as an absent token.
    basic.headers.emplace_back("authorization", "Basic abc");
    EXPECT_EQ(status_of([&] { f.auth.authenticate(basic); }), 401);
}

TEST(AuthService, AccountWithoutRoleGetsNone) {
    Fixture f;
    const auto id = create_account(f.store, {"k@x.test", "password-1", "kitchen", "K"});
    // Clears the role link directly in the database after creation, so the sign-in below meets an
    // account that has no role.
    f.store.write(AuthContext::anonymous(),
                  [&](store::Connection& db) { db.exec("UPDATE profiles SET role_id = NULL"); });
    const auto answer = f.auth.password_grant("k@x.test", "password-1");
    const auto who =
        f.auth.authenticate(f.bearer(std::string(answer.at("access_token").as_string())));
    EXPECT_EQ(who.user_id, id);
    EXPECT_EQ(who.role, StaffRole::none);
}

TEST(AuthService, RefreshTokensRotateWithAShortReuseWindow) {
    Fixture f;
    create_account(f.store, {"c@x.test", "password-1", "cashier", "C"});
    const auto first = f.auth.password_grant("c@x.test", "password-1");
    const std::string old_token(first.at("refresh_token").as_string());

    const auto second = f.auth.refresh_grant(old_token);
    const std::string new_token(second.at("refresh_token").as_string());
    EXPECT_NE(new_token, old_token);
    f.clock += 10;  // a second tab refreshing with the same token at once still succeeds
    EXPECT_NO_THROW(f.auth.refresh_grant(old_token));
    // The reuse window defaults to 10 seconds: reuse at +10 was allowed, at +11 it is refused.
    f.clock += 1;
    EXPECT_EQ(code_of([&] { f.auth.refresh_grant(old_token); }), "refresh_token_already_used");
    // The replacement token stays valid after the old one has been refused.
    EXPECT_NO_THROW(f.auth.refresh_grant(new_token));
    EXPECT_EQ(code_of([&] { f.auth.refresh_grant("made-up"); }), "refresh_token_not_found");
}

TEST(AuthService, LogoutScopes) {
    Fixture f;
    create_account(f.store, {"a@x.test", "password-1", "admin", "A"});
    create_account(f.store, {"b@x.test", "password-1", "bar", "B"});
    auto sign_in = [&](const char* email) {
        const auto answer = f.auth.password_grant(email, "password-1");
        return std::pair{
            f.auth.authenticate(f.bearer(std::string(answer.at("access_token").as_string()))),
            std::string(answer.at("refresh_token").as_string())};
    };
    // A session counts as alive exactly while its row exists in auth_sessions.
    auto alive = [&](const AuthContext& who) {
        return f.store.read([&](store::Connection& db) {
            auto stmt = db.prepare("SELECT count(*) FROM auth_sessions WHERE id = ?");
            stmt.bind(1, who.session_id);
            stmt.step();
            return stmt.column_int(0) == 1;
        });
    };
    // Each sign-out tells its listeners which sessions it ended (realtime ends their channels).
    std::vector<std::vector<std::string>> told;
    f.auth.on_sessions_ended([&](const std::vector<std::string>& sessions) {
        told.push_back(sessions);
        // Each notification is sorted on arrival because the test does not fix the order of ids
        // within one sign-out; sorted() does the same for the expected lists.
        std::sort(told.back().begin(), told.back().end());
    });
    auto sorted = [](std::vector<std::string> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    auto [a1, a1_refresh] = sign_in("a@x.test");
    auto [a2, a2_refresh] = sign_in("a@x.test");
    auto [a3, a3_refresh] = sign_in("a@x.test");
    auto [b1, b1_refresh] = sign_in("b@x.test");

    // "others" ends a2 and a3 but keeps the calling session a1, and b's session is untouched.
    f.auth.logout(a1, "others");
    EXPECT_TRUE(alive(a1));
    EXPECT_FALSE(alive(a2));
    EXPECT_FALSE(alive(a3));
    f.auth.logout(a1, "local");
    EXPECT_FALSE(alive(a1));
    EXPECT_TRUE(alive(b1));

    auto [a4, a4_refresh] = sign_in("a@x.test");
    auto [a5, a5_refresh] = sign_in("a@x.test");
    f.auth.logout(a4, "global");
    EXPECT_FALSE(alive(a5));
    EXPECT_TRUE(alive(b1));
    f.auth.logout(a4, "global");  // nothing left to end: nobody is told
    // Three notifications in order, one per sign-out that ended something: others, local, then the
    // first global.
    EXPECT_EQ(told, (std::vector{sorted({a2.session_id, a3.session_id}), std::vector{a1.session_id},
                                 sorted({a4.session_id, a5.session_id})}));
    // A refresh token of an ended session is reported as not found, not as already used.
    EXPECT_EQ(code_of([&] { f.auth.refresh_grant(a5_refresh); }), "refresh_token_not_found");
    // An unknown scope is a 400, not a silent no-op.
    EXPECT_EQ(status_of([&] { f.auth.logout(b1, "everything"); }), 400);
}

TEST(AuthService, RefreshTokensAreStoredOnlyAsHashes) {
    Fixture f;
    create_account(f.store, {"h@x.test", "password-1", "admin", "H"});
    const auto answer = f.auth.password_grant("h@x.test", "password-1");
    const std::string token(answer.at("refresh_token").as_string());
    const auto stored = f.store.read([&](store::Connection& db) {
        auto stmt = db.prepare("SELECT count(*) FROM auth_refresh_tokens WHERE token_hash = ?");
        // Binds the plain token against the hash column: finding no row shows the token as issued
        // is not what the table keeps.
        stmt.bind(1, token);
        stmt.step();
        return stmt.column_int(0);
    });
    EXPECT_EQ(stored, 0);
}

TEST(Accounts, RefusalsSayWhatIsWrong) {
    Fixture f;
    create_account(f.store, {"dup@x.test", "password-1", "admin", "D"});
    struct Case {
        NewAccount account;
        const char* message_part;
    };
    // The duplicate case differs from the existing account only in letter case, and it is still
    // refused.
    const Case cases[] = {
        {{"DUP@x.test", "password-1", "admin", "D"}, "already exists"},
        {{"new@x.test", "password-1", "manager", "M"}, "unknown role \"manager\""},
        {{"not-an-address", "password-1", "admin", "N"}, "not an e-mail address"},
        {{"short@x.test", "12345", "admin", "S"}, "at least 6"},
        {{"noname@x.test", "password-1", "admin", ""}, "name"},
    };
    for (const auto& c : cases) {
        try {
            create_account(f.store, c.account);
            ADD_FAILURE() << c.account.email << " accepted";
        } catch (const AccountError& error) {
            // Checks only that the message contains the part, so the wording around it can change.
            EXPECT_NE(std::string(error.what()).find(c.message_part), std::string::npos)
                << error.what();
        }
    }
    const auto accounts = f.store.read([](store::Connection& db) {
        auto stmt = db.prepare("SELECT count(*) FROM auth_users");
        stmt.step();
        return stmt.column_int(0);
    });
    // Only the first account exists, so no refused creation left a row behind.
    EXPECT_EQ(accounts, 1);
}

}  // namespace
}  // namespace lunavera::auth
