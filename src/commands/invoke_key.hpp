#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lunavera::commands {

// Z85 text of `bytes`; the length must be a multiple of 4 (5 characters per 4 bytes).
std::string z85_encode(std::span<const std::uint8_t> bytes);

// The per-run invoke key: 16 bytes from the system's random generator as 20 Z85 characters.
// Create it once, when the application builder is created. Throws std::system_error when the
// generator fails.
std::string make_invoke_key();

// Compares without leaking where the texts first differ.
bool invoke_key_matches(std::string_view expected, std::string_view presented);

}  // namespace lunavera::commands
