#pragma once

#include <string>

#include "config/command_grants.hpp"
#include "dispatcher.hpp"

namespace lunavera::commands {

// The dispatcher's grant question answered by the configuration record's grants. A page whose
// origin is `local_origin` (the program's own, e.g. "lunavera://localhost") is local; any other
// is remote. `grants` must outlive the answer.
GrantLookup make_grant_lookup(const CommandGrants& grants, std::string local_origin);

}  // namespace lunavera::commands
