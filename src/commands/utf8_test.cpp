/*
 * Runs a table-driven test in which each case gives a text, whether it is valid UTF-8, and its
 * repaired form. The one test checks both functions against every case. PrintTo and the name
 * generator label each case by its `name` field.
 */
#include "utf8.hpp"

#include <gtest/gtest.h>

namespace lunavera::commands {
namespace {

struct Utf8Case {
    const char* name;
    std::string_view text;
    bool valid;
    std::string_view repaired;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, ChecksAndRepairs) {
    const auto& c = GetParam();
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
    EXPECT_EQ(to_valid_utf8(c.text), c.repaired);
}

// Invalid cases show one U+FFFD per rejected byte. The surrogate ED A0 80 decodes to U+D800 and
// fails at its lead, and then A0 and 80 are lone continuation bytes, which gives three. F4 90 80
// 80 decodes past U+10FFFF and gives four.
INSTANTIATE_TEST_SUITE_P(
    Text, Utf8,
    ::testing::Values(Utf8Case{"Ascii", "rapor.csv", true, "rapor.csv"},
                      Utf8Case{"Turkish", "gün sonu ğış.csv", true, "gün sonu ğış.csv"},
                      Utf8Case{"FourBytes", "\xF0\x9F\x8D\xB9", true, "\xF0\x9F\x8D\xB9"},
                      Utf8Case{"StrayByte",
                               "a\xFF"
                               "b",
                               false,
                               "a\xEF\xBF\xBD"
                               "b"},
                      Utf8Case{"Overlong", "\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false,
                               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Utf8Case{"CutShort", "ab\xE2\x82", false, "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", false,
                               "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lunavera::commands
