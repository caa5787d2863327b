#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "store/store.hpp"

namespace lunavera::cli {

struct DemoAccount {
    std::string role;
    std::string email;
    std::string password;
};

// Fills an empty store with a demo venue (areas of every type, tables, categories, products
// with some tracked in stock, a settings row) and one account per role with a generated
// password. Refuses a store that already has a venue or accounts.
std::vector<DemoAccount> seed_demo(store::Store& store);

// The accounts as written to "demo-accounts.txt": a comment line, then one
// "role email password" line per account.
std::string demo_accounts_text(const std::vector<DemoAccount>& accounts);

}  // namespace lunavera::cli
