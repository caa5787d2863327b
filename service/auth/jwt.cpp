/*
 * Implements unpadded base64url and HS256 signing and checking of three-part tokens. sign_token
 * encodes a fixed header and the serialised claims, joins them with a dot and appends the encoded
 * HMAC-SHA256 of that joined text under the secret. verify_token reverses this: it splits on
 * exactly two dots, decodes each part strictly, insists on alg HS256, compares the recomputed MAC
 * in constant time, and only then parses the claims and checks exp. The MAC comes from libsodium
 * and the constant-time comparison from OpenSSL.
 */
#include "auth/jwt.hpp"

#include <openssl/crypto.h>
#include <sodium.h>

#include <array>
#include <boost/json.hpp>

namespace lunavera::auth {

namespace {

// The URL-safe base64 alphabet: an index 0..63 maps to its character, and kValues below is built
// as its inverse.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// libsodium's HMAC, not OpenSSL's: OpenSSL 3 looks the algorithm up on every call under a lock
// that all threads share, and every request checks its token (twice: once to name its caller).
std::string hmac_sha256(std::string_view key, std::string_view data) {
    // Returns the 32 raw bytes of the MAC, not text; callers base64url-encode it or compare it
    // byte for byte.
    crypto_auth_hmacsha256_state state;
    std::array<unsigned char, crypto_auth_hmacsha256_BYTES> out{};
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(data.data()),
                                  data.size());
    crypto_auth_hmacsha256_final(&state, out.data());
    return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

// The value of each base64url character, -1 for the others.
constexpr std::array<signed char, 256> kValues = [] {
    // Built at compile time: every byte starts at -1 and only the 64 alphabet characters get their
    // index, so '+', '/' and '=' all read as invalid.
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
    return values;
}();

}  // namespace

std::string base64url_encode(std::string_view bytes) {
    std::string out;
    // Reserves the padded length, an upper bound for the unpadded output.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Each full group of 3 bytes packs into a 24-bit number split into four 6-bit indices; for
    // bytes 0xff 0x00 0x01, n is 0xff0001 and the indices are 63, 48, 0, 1.
    while (i + 3 <= bytes.size()) {
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
        i += 3;
    }
    // A tail of 1 byte yields 2 characters and a tail of 2 bytes yields 3, with no '=' padding, so
    // 4 bytes encode to 6 characters.
    const auto rest = bytes.size() - i;
    if (rest == 1) {
        const auto n = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
    } else if (rest == 2) {
        const auto n = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
    }
    return out;
}

bool base64url_decode(std::string_view text, std::string& out) {
    out.clear();
    // A length of 4k+1 can never come from the encoder, since a lone trailing character carries
    // only 6 bits, less than a byte.
    if (text.size() % 4 == 1) return false;
    unsigned buffer = 0;
    int bits = 0;
    out.reserve(text.size() * 3 / 4);
    for (const char c : text) {
        const int value = kValues[static_cast<unsigned char>(c)];
        // Any character outside the alphabet, padding '=' included, fails the whole decode.
        if (value < 0) return false;
        buffer = (buffer << 6) | static_cast<unsigned>(value);
        bits += 6;
        // Bits arrive six at a time and a byte is emitted whenever 8 are pending; two characters
        // give 12 bits, emit one byte and leave 4 bits that the final check requires to be zero.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xff);
        }
    }
    // Leftover bits must be zero, so that each token has exactly one spelling.
    return (buffer & ((1u << bits) - 1)) == 0;
}

std::string sign_token(const boost::json::object& claims, std::string_view secret) {
    // The header text is fixed, so every token signed here has the same first part.
    const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = base64url_encode(boost::json::serialize(claims));
    const std::string signing_input = header + "." + payload;
    // The signature covers exactly the encoded text header.payload, which verify_token recomputes
    // from the token's own characters.
    return signing_input + "." + base64url_encode(hmac_sha256(secret, signing_input));
}

std::variant<boost::json::object, TokenProblem> verify_token(std::string_view token,
                                                             std::string_view secret,
                                                             std::int64_t now) {
    // Exactly two dots are required: no dot, one dot or a third dot is malformed before any
    // decoding.
    const auto first = token.find('.');
    if (first == std::string_view::npos) return TokenProblem::malformed;
    const auto second = token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        return TokenProblem::malformed;
    }
    std::string header_text, payload_text, signature;
    // An empty part decodes successfully to nothing, which is why a token with an empty signature
    // still reaches the algorithm check.
    if (!base64url_decode(token.substr(0, first), header_text) ||
        !base64url_decode(token.substr(first + 1, second - first - 1), payload_text) ||
        !base64url_decode(token.substr(second + 1), signature)) {
        return TokenProblem::malformed;
    }
    boost::system::error_code ec;
    auto header = boost::json::parse(header_text, ec);
    if (ec || !header.is_object()) return TokenProblem::malformed;
    // Only HS256: "none" and every other algorithm are refused before anything else.
    const auto* alg = header.as_object().if_contains("alg");
    if (!alg || !alg->is_string() || alg->as_string() != "HS256") {
        return TokenProblem::unsupported_algorithm;
    }
    // The MAC is recomputed over the token's original encoded header and payload, not over
    // re-serialised JSON, so changing any of those characters changes it.
    const std::string expected = hmac_sha256(secret, token.substr(0, second));
    // The size check comes first because CRYPTO_memcmp compares a fixed length; the comparison
    // takes the same time wherever the bytes differ.
    if (signature.size() != expected.size() ||
        CRYPTO_memcmp(signature.data(), expected.data(), expected.size()) != 0) {
        return TokenProblem::bad_signature;
    }
    // The payload is parsed only after the signature holds, so claims of an unsigned or altered
    // token are never read.
    auto payload = boost::json::parse(payload_text, ec);
    if (ec || !payload.is_object()) return TokenProblem::malformed;
    auto& claims = payload.as_object();
    // exp may arrive as a signed, unsigned or floating number; a double is truncated toward zero,
    // so 2000.9 counts as 2000, and any other type, such as a string, is malformed.
    if (const auto* exp = claims.if_contains("exp")) {
        std::int64_t expiry = 0;
        if (exp->is_int64()) {
            expiry = exp->as_int64();
        } else if (exp->is_uint64()) {
            expiry = static_cast<std::int64_t>(exp->as_uint64());
        } else if (exp->is_double()) {
            expiry = static_cast<std::int64_t>(exp->as_double());
        } else {
            return TokenProblem::malformed;
        }
        // Expiry is inclusive: at now equal to exp the token is already expired.
        if (now >= expiry) return TokenProblem::expired;
    }
    return std::move(claims);
}

}  // namespace lunavera::auth
