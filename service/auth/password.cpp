/*
 * Wraps libsodium for the service's secrets: Argon2id password hashes at the interactive cost,
 * checks against such hashes, random base64url tokens and lower-case SHA-256 hex digests. Each
 * function first calls ensure_sodium, so callers need no setup step and may call them in any
 * order. The functions share no state of their own.
 */
#include "auth/password.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "auth/jwt.hpp"

namespace lunavera::auth {

namespace {
// sodium_init returns 0 on its first success and 1 when the library is already started, so only a
// negative result is a failure, and calling it on every entry costs nothing after the first time.
void ensure_sodium() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}
}  // namespace

// Made once by hash_password from random bytes that were then thrown away.
const std::string_view kDummyPasswordHash =
    "$argon2id$v=19$m=65536,t=2,p=1$YXTHpiJ2M6+hPDdrhLSmCQ$"
    "Z+7kWYBHCt+aj3Pc81j85RfVAzCfTUk6hasJ46UmLYo";

std::string hash_password(std::string_view password) {
    ensure_sodium();
    // crypto_pwhash_STRBYTES has room for the longest encoded hash and its terminating NUL; the
    // zero fill means the string built at the end stops at that NUL.
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(
            out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        // A nonzero result means no hash was made, so no partial text is ever returned.
        throw std::runtime_error("password hashing ran out of memory");
    }
    return std::string(out.data());
}

bool verify_password(std::string_view hash, std::string_view password) {
    ensure_sodium();
    // Only text with the Argon2id prefix reaches libsodium. Anything else, such as a plain-text
    // value, is refused without verifying; rfind at position 0 tests the prefix only.
    if (hash.rfind("$argon2id$", 0) != 0) return false;
    // crypto_pwhash_str_verify reads a NUL-terminated string, which a string_view does not
    // promise, so the hash is copied first.
    const std::string stored(hash);
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string random_token(std::size_t bytes) {
    ensure_sodium();
    std::vector<unsigned char> buffer(bytes);
    // The raw bytes are base64url-encoded; the test expects 43 characters for 32 bytes.
    randombytes_buf(buffer.data(), buffer.size());
    return base64url_encode(
        std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

std::string sha256_hex(std::string_view text) {
    ensure_sodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                       text.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(digest.size() * 2);
    for (const auto byte : digest) {
        // Each byte becomes two hex digits, high nibble first, so 0xba gives 'b' and then 'a'.
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0f];
    }
    return out;
}

}  // namespace lunavera::auth
