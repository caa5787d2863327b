#pragma once

#include <string>
#include <string_view>

namespace lunavera::auth {

// Argon2id (libsodium, interactive limits), in the self-describing "$argon2id$..." form.
std::string hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);

// A hash of the same kind and cost that no password opens. Checking a password against it
// makes an unknown e-mail cost what a wrong password costs.
extern const std::string_view kDummyPasswordHash;

// A random secret of `bytes` bytes as base64url text.
std::string random_token(std::size_t bytes);

// SHA-256 of the text, as lower-case hex; refresh tokens are stored only this way.
std::string sha256_hex(std::string_view text);

}  // namespace lunavera::auth
