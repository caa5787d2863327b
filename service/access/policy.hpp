#pragma once
// Who may read and write what. The matrix itself is data in policy.cpp; this is the one
// evaluator that REST, the operations, storage and realtime all ask.

#include <string>
#include <string_view>
#include <vector>

#include "auth/auth_context.hpp"

namespace lunavera::access {

enum class Action { select, insert, update, remove };

// Which rows of a table a grant reaches.
enum class Rows {
    all,
    own_profile,  // only the row whose `id` is the caller's user id
};

struct Decision {
    bool allowed = false;
    Rows rows = Rows::all;
};

// May the caller do `action` on `table`, touching `columns` (the columns written, or those a
// read shows, filters and orders by)? An empty list names no column and passes a grant
// limited to some columns; readers that show rows pass the columns they show.
Decision check(const auth::AuthContext& who, std::string_view table, Action action,
               const std::vector<std::string>& columns = {});

// The server-side operations under /rest/v1/rpc/<name>.
bool may_call(const auth::AuthContext& who, std::string_view operation);

// Uploads to a file bucket (reading the public bucket needs no check).
bool may_upload(const auth::AuthContext& who, std::string_view bucket);

std::string_view to_string(Action action);

}  // namespace lunavera::access
