#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite.hpp"

namespace lunavera::store {

// A numbered schema change. Numbers only grow; an applied migration is never edited.
struct Migration {
    int number;
    std::string_view name;
    std::string sql;
};

std::vector<Migration> migrations();

// Applies every migration not yet recorded in _migrations, all in one transaction.
// Returns how many were applied.
int apply_migrations(Connection& connection);

// Names of the tables the change feed covers.
std::vector<std::string_view> published_tables();

}  // namespace lunavera::store
