/*
 * Encodes bytes as Z85 text, draws the per-run invoke key from getrandom, and compares a presented
 * key against the expected one in time independent of where they differ.
 */
#include "invoke_key.hpp"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace lunavera::commands {

namespace {
// 85 characters; each base-85 digit indexes this table.
constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::string z85_encode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0)
        throw std::invalid_argument("Z85 input length must be a multiple of 4");
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        // Each four bytes are read as one big-endian 32-bit value.
        std::uint32_t value = (std::uint32_t(bytes[i]) << 24) |
                              (std::uint32_t(bytes[i + 1]) << 16) |
                              (std::uint32_t(bytes[i + 2]) << 8) | std::uint32_t(bytes[i + 3]);
        char group[5];
        // Digits are produced least significant first and stored from the end, so the text reads
        // most significant first; 0xFFFFFFFF gives "%nSc0".
        for (int k = 4; k >= 0; --k) {
            group[k] = z85_alphabet[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

std::string make_invoke_key() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        // getrandom can return fewer bytes than asked, so the loop continues from `filled` until
        // all 16 are set.
        ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
    return z85_encode(bytes);
}

bool invoke_key_matches(std::string_view expected, std::string_view presented) {
    // Only the length is allowed to leak; for equal lengths every character is visited.
    if (expected.size() != presented.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // XOR is zero only for equal characters, and OR keeps any nonzero bit, so `diff` is zero
        // only when all characters match.
        diff |= static_cast<unsigned char>(expected[i] ^ presented[i]);
    }
    return diff == 0;
}

}  // namespace lunavera::commands
