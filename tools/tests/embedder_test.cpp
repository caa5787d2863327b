/*
 * Unit tests for the embedder's pieces: script hashes and the script check, perfect-hash layouts,
 * folder reading against the committed fixture folder, and source generation. Each test calls one
 * embedder function directly. The perfect-hash tests use perfect_hash::find_slot, so a layout
 * built here must resolve through that lookup.
 */
#include "embedder.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace lunavera::embedder {
namespace {

// Copies the characters of text into bytes one for one, so the hashes and sources under test see
// the same bytes as the string literals.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ScriptHash, IsTheQuotedBase64Sha256) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    // Fixed expected outputs for the empty input and "abc". They guard the exact format as well as
    // the digest.
    const Case cases[] = {
        {"", "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='"},
        {"abc", "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='"},
    };
    for (const Case& c : cases) {
        const std::string hash = script_hash(bytes_of(c.text));
        EXPECT_EQ(hash, c.expected);
        // 53 = 8 for "'sha256-" + 44 Base64 characters for the 32-byte digest (one '=' of padding)
        // + 1 closing quote.
        EXPECT_EQ(hash.size(), 53u);
    }
}

TEST(ScriptHash, OnlyScriptsHaveOne) {
    EXPECT_TRUE(is_script("/assets/index-x.js"));
    EXPECT_TRUE(is_script("/assets/worker.mjs"));
    EXPECT_FALSE(is_script("/assets/index-x.css"));
    EXPECT_FALSE(is_script("/index.html"));
    // Only the last extension counts, so a source map of a script is not a script.
    EXPECT_FALSE(is_script("/assets/index-x.js.map"));
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlot) {
    // Sizes from a single key up to 500 keys. Each size is rebuilt from scratch, so every layout
    // is checked at its own table size.
    for (std::size_t count : {1u, 2u, 11u, 64u, 500u}) {
        std::vector<std::string> keys;
        for (std::size_t i = 0; i < count; ++i)
            keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
        const PerfectHashLayout layout = build_perfect_hash(keys);
        ASSERT_EQ(layout.slots.size(), count);
        std::set<std::size_t> seen;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t slot =
                perfect_hash::find_slot(keys[k], layout.seed, layout.displacements, count);
            ASSERT_LT(slot, count);
            // Checks both directions: the slot found for key k must record k. With the
            // distinct-slot count below, the mapping is a bijection.
            EXPECT_EQ(layout.slots[slot], k) << keys[k];
            seen.insert(slot);
        }
        EXPECT_EQ(seen.size(), count);
    }
}

TEST(PerfectHash, EmptyKeySetHasNoSlots) {
    const PerfectHashLayout layout = build_perfect_hash({});
    EXPECT_TRUE(layout.slots.empty());
    // With zero slots, find_slot still returns 0, which is not an index into the empty slots
    // vector. Any caller must therefore check the key stored in the slot, or the table size,
    // before using the slot.
    EXPECT_EQ(perfect_hash::find_slot("/index.html", layout.seed, layout.displacements, 0), 0u);
}

TEST(ReadFolder, ListsEveryFileInPathOrder) {
    const std::vector<SourceFile> files = read_folder(LUNAVERA_FIXTURE_DIST);
    std::vector<std::string> paths;
    for (const SourceFile& file : files) paths.push_back(file.path);
    // Byte-wise ascending order puts "/assets/..." before "/favicon.svg" ('a' < 'f') and
    // "vendor-charts" before "vendor-client" ('h' < 'l'). Upper-case letters in the names sort as
    // their own bytes.
    const std::vector<std::string> expected = {"/assets/index-Fx1main.js",
                                               "/assets/index-Fx2style.css",
                                               "/assets/index-Fx3fs.js",
                                               "/assets/vendor-charts-Fx8.js",
                                               "/assets/vendor-client-Fx5.js",
                                               "/assets/vendor-react-Fx7.js",
                                               "/assets/vendor-ui-Fx6.js",
                                               "/assets/web-Fx4net.js",
                                               "/favicon.svg",
                                               "/index.html",
                                               "/spare.svg"};
    EXPECT_EQ(paths, expected);
}

TEST(ReadFolder, MissingFolderIsAnError) {
    // A missing folder must throw rather than yield an empty list, which would embed an empty
    // table silently.
    EXPECT_THROW(read_folder(std::string(LUNAVERA_FIXTURE_DIST) + "/no-such-folder"),
                 std::runtime_error);
}

TEST(GenerateSource, DefinesTheNamedFunctionEvenForAnEmptyFolder) {
    const std::string source = generate_source({}, "lunavera::empty_table");
    EXPECT_NE(source.find("namespace lunavera {"), std::string::npos);
    EXPECT_NE(source.find("lunavera::AssetTable empty_table()"), std::string::npos);
    // With no files, no entries[] array is emitted, since C++ forbids a zero-length array. The
    // function is still defined.
    EXPECT_EQ(source.find("entries[]"), std::string::npos);
}

TEST(GenerateSource, EscapesPathsThatAreNotPlainText) {
    const std::vector<SourceFile> files = {{"/a\"b\\c\n\xc3\xbc?.js", bytes_of("x")}};
    const std::string source = generate_source(files, "lunavera::odd_table");
    // Each quote, backslash, newline, non-ASCII byte and '?' becomes a three-digit octal escape,
    // while '/', '.' and letters stay as they are. The literal is followed by its byte length, 13
    // here: "/a", quote, "b", backslash, "c", newline, the two bytes of "ü", "?" and ".js".
    EXPECT_NE(source.find(R"("/a\042b\134c\012\303\274\077.js", 13))"), std::string::npos);
    EXPECT_EQ(source.find("a\"b"), std::string::npos);
}

}  // namespace
}  // namespace lunavera::embedder
