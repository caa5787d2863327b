/*
 * Validates and stores new staff accounts: prepare_account checks the input and hashes the
 * password before any database work, insert_account writes the user and its profile inside a write
 * the caller already holds, and create_account runs both, with the insert in a write of its own.
 */
#include "auth/accounts.hpp"

#include "auth/auth_context.hpp"
#include "auth/password.hpp"

namespace lunavera::auth {

namespace {
constexpr std::size_t kMinimumPassword = 6;
}

PreparedAccount prepare_account(const NewAccount& account) {
    // The address needs an '@' that is neither first nor last and no whitespace; "@x" fails on at
    // == 0 and "a@" fails on at + 1 == size.
    const auto at = account.email.find('@');
    if (account.email.empty() || at == std::string::npos || at == 0 ||
        at + 1 == account.email.size() ||
        account.email.find_first_of(" \t\r\n") != std::string::npos) {
        throw AccountError("not an e-mail address: \"" + account.email + "\"");
    }
    // Only the five named roles pass; "none" has no name entry, so it is refused too.
    if (!staff_role_from_name(account.role)) {
        throw AccountError("unknown role \"" + account.role +
                           "\" (expected admin, waiter, cashier, kitchen or bar)");
    }
    if (account.full_name.empty()) throw AccountError("the name must not be empty");
    // size() counts bytes, so a multi-byte password may have fewer than six characters.
    if (account.password.size() < kMinimumPassword) {
        throw AccountError("the password must have at least 6 characters");
    }
    return {account.email, hash_password(account.password), account.role, account.full_name};
}

std::string insert_account(store::Connection& db, const PreparedAccount& account) {
    {
        // Compared case-insensitively, as the sign-in lookup also does, so two e-mails differing
        // only in case cannot both exist.
        auto exists = db.prepare("SELECT 1 FROM auth_users WHERE email = ? COLLATE NOCASE");
        exists.bind(1, account.email);
        if (exists.step()) {
            throw AccountError("an account with the e-mail \"" + account.email +
                               "\" already exists");
        }
    }
    const store::Value user[] = {account.email, account.password_hash};
    const std::string id =
        db.query_text("INSERT INTO auth_users(email, password_hash) VALUES (?, ?) RETURNING id",
                      user)
            .value();
    // ?3 is bound once and used twice: as the role name and to look up that role's id.
    auto profile = db.prepare(
        "INSERT INTO profiles(id, full_name, role, role_id) "
        "VALUES (?1, ?2, ?3, (SELECT id FROM roles WHERE name = ?3))");
    profile.bind(1, id).bind(2, account.full_name).bind(3, account.role);
    profile.run();
    return id;
}

std::string create_account(store::Store& store, const NewAccount& account) {
    const auto prepared = prepare_account(account);
    return store.write(AuthContext::anonymous(),
                       [&](store::Connection& db) { return insert_account(db, prepared); });
}

}  // namespace lunavera::auth
