/*
 * Checks and repairs UTF-8 by walking the text one sequence at a time with a strict decoder. The
 * decoder refuses overlong forms, surrogates, values past U+10FFFF and cut-short sequences. Repair
 * copies each valid sequence, replaces a failing byte with U+FFFD and restarts at the next byte.
 */
#include "utf8.hpp"

#include <cstdint>

namespace lunavera::commands {

namespace {

// Length of the UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t sequence_length(const unsigned char* s, std::size_t n) {
    const unsigned char c = s[0];
    if (c < 0x80) return 1;
    std::size_t extra = 0;
    std::uint32_t code = 0;
    // C0, C1 and F5 to FF never lead a sequence; C0 and C1 could only start overlong two-byte
    // forms, so the later check needs no two-byte case.
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        code = c & 0x07;
    } else {
        return 0;
    }
    // The sequence is cut short by the end of the text; E2 82 with n == 2 needs three bytes and is
    // refused.
    if (extra >= n) return 0;
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return extra + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(s + i, text.size() - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequence_length(s + i, text.size() - i);
        if (length == 0) {
            // Each failing byte gives one U+FFFD, so a cut-short E2 82 becomes two replacements.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace lunavera::commands
