#pragma once

#include <stdexcept>
#include <string>

#include "store/store.hpp"

namespace lunavera::auth {

// A refused account change, with a message fit for the person at the command line.
class AccountError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct NewAccount {
    std::string email;
    std::string password;
    std::string role;  // one of the staff roles
    std::string full_name;
};

// An account checked and with its password hashed, ready to be stored.
struct PreparedAccount {
    std::string email;
    std::string password_hash;
    std::string role;
    std::string full_name;
};

// Checks the account (throws AccountError) and hashes its password.
PreparedAccount prepare_account(const NewAccount& account);

// Stores the sign-in account, its profile (same id) and the profile's link to its role,
// inside the caller's write transaction. Returns the new user's id.
std::string insert_account(store::Connection& db, const PreparedAccount& account);

// Both, in one transaction of its own.
std::string create_account(store::Store& store, const NewAccount& account);

}  // namespace lunavera::auth
