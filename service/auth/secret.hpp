#pragma once

#include <filesystem>
#include <string>

namespace lunavera::auth {

// The token-signing secret: LUNAVERA_JWT_SECRET when set (at least 32 characters), else
// the file "jwt-secret" of the data folder, created with random bytes and mode 0600 on
// first use. Never built in.
std::string load_or_create_secret(const std::filesystem::path& data_dir);

}  // namespace lunavera::auth
