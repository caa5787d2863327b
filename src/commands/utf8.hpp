#pragma once

#include <string>
#include <string_view>

namespace lunavera::commands {

bool is_valid_utf8(std::string_view text);

// The text with every byte that is not part of a UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view text);

}  // namespace lunavera::commands
