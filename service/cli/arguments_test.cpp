/*
 * Checks command-line parsing on concrete word lists: both option forms and --help, each kind of
 * bad line throwing UsageError, listen addresses with their host and port rules, and the accepted
 * range of positive counts.
 */
#include "cli/arguments.hpp"

#include <gtest/gtest.h>

namespace lunavera::cli {
namespace {

TEST(Arguments, ReadsBothOptionFormsAndHelp) {
    const std::vector<std::string> words{"prog",  "serve", "--data", "d", "--listen=127.0.0.1:0",
                                         "--help"};
    // first = 2 skips "prog" and "serve". "--data d" and "--listen=..." both land in options, and
    // --help sets the flag.
    const auto args = Arguments::parse(words, 2, {"data", "listen"});
    EXPECT_EQ(args.required("data"), "d");
    EXPECT_EQ(args.get("listen"), "127.0.0.1:0");
    EXPECT_TRUE(args.help);
    EXPECT_FALSE(args.get("ui").has_value());
}

TEST(Arguments, WrongCommandLinesAreUsageErrors) {
    // In order: an unknown name, an option with no following value, a positional word and a
    // repeated option.
    const std::vector<std::vector<std::string>> cases{
        {"p", "c", "--colour", "red"},
        {"p", "c", "--data"},
        {"p", "c", "stray"},
        {"p", "c", "--data", "a", "--data", "b"},
    };
    for (const auto& words : cases) {
        EXPECT_THROW(Arguments::parse(words, 2, {"data"}), UsageError) << words.back();
    }
    // With no option words parse succeeds; only required("data") fails.
    const auto args = Arguments::parse({"p", "c"}, 2, {"data"});
    EXPECT_THROW(args.required("data"), UsageError);
}

TEST(Arguments, ListenAddresses) {
    EXPECT_EQ(parse_listen("127.0.0.1:54321"),
              (std::pair<std::string, unsigned short>{"127.0.0.1", 54321}));
    EXPECT_EQ(parse_listen("localhost:0").first, "127.0.0.1");
    EXPECT_EQ(parse_listen("0.0.0.0:80").first, "0.0.0.0");
    // "venue.example" fails because only numeric IPv4 is accepted, and "[::1]:80" splits at its
    // last colon into "[::1]", which is not IPv4.
    for (const char* bad : {"54321", "127.0.0.1:", ":80", "127.0.0.1:http", "127.0.0.1:70000",
                            "venue.example:80", "127.0.0:80", "[::1]:80"}) {
        EXPECT_THROW(parse_listen(bad), UsageError) << bad;
    }
}

TEST(Arguments, PositiveCounts) {
    EXPECT_EQ(parse_positive_count("max-rows", "1000"), 1000);
    EXPECT_EQ(parse_positive_count("max-rows", "1"), 1);
    // The last value is beyond the int64 range.
    for (const char* bad : {"0", "-5", "", "10x", "1.5", "99999999999999999999"}) {
        EXPECT_THROW(parse_positive_count("max-rows", bad), UsageError) << bad;
    }
}

}  // namespace
}  // namespace lunavera::cli
