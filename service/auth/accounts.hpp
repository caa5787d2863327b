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

// Creates the sign-in account, its profile (same id) and the profile's link to its role,
// in one transaction. Returns the new user's id.
std::string create_account(store::Store& store, const NewAccount& account);

}  // namespace lunavera::auth
