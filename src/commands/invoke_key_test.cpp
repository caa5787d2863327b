/*
 * Checks Z85 encoding against known outputs and its length rule, the shape and spread of generated
 * keys, and exact-match comparison.
 */
#include "invoke_key.hpp"

#include <gtest/gtest.h>

#include <set>

namespace lunavera::commands {
namespace {

TEST(InvokeKey, Z85EncodesTheReferenceVector) {
    // The eight bytes encode to "HelloWorld", two five-character groups.
    const std::uint8_t bytes[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(bytes), "HelloWorld");
    // Zero bytes give the first alphabet character five times; all-ones bytes give "%nSc0".
    const std::uint8_t edges[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(z85_encode(edges), "00000%nSc0");
    // Three bytes are not a multiple of four, so encoding throws.
    EXPECT_THROW(z85_encode(std::span(bytes, 3)), std::invalid_argument);
}

TEST(InvokeKey, IsTwentyZ85CharactersAndDiffersBetweenDraws) {
    std::set<std::string> keys;
    for (int i = 0; i < 32; ++i) {
        const std::string key = make_invoke_key();
        ASSERT_EQ(key.size(), 20u);
        for (const char c : key) {
            // The alphabet is spelled out again here, so the check does not rely on the encoder's
            // own table.
            EXPECT_NE(
                std::string_view("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                 ".-:+=^!/*?&<>()[]{}@%$#")
                    .find(c),
                std::string_view::npos);
        }
        keys.insert(key);
    }
    // All 32 draws must be distinct.
    EXPECT_EQ(keys.size(), 32u);
}

TEST(InvokeKey, MatchesOnlyTheSameText) {
    EXPECT_TRUE(invoke_key_matches("abcdeabcdeabcdeabcde", "abcdeabcdeabcdeabcde"));
    EXPECT_FALSE(invoke_key_matches("abcdeabcdeabcdeabcde", "abcdeabcdeabcdeabcdf"));
    // A prefix of the key, one character shorter, must not match.
    EXPECT_FALSE(invoke_key_matches("abcdeabcdeabcdeabcde", "abcdeabcdeabcdeabcd"));
    EXPECT_FALSE(invoke_key_matches("abcdeabcdeabcdeabcde", ""));
}

}  // namespace
}  // namespace lunavera::commands
