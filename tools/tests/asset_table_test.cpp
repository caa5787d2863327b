// The table generated from the committed fixture folder, checked against the files on disk.
#include "config/asset_table.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "embedder.hpp"

namespace lunavera {
// Declared locally. Each test gets from it the table generated from the fixture folder.
AssetTable fixture_asset_table();

namespace {

// Each test gets a fresh table and a fresh reading of the fixture files from disk. The files are
// the reference every check compares the table against.
class FixtureTable : public ::testing::Test {
  protected:
    AssetTable table = fixture_asset_table();
    std::vector<embedder::SourceFile> files = embedder::read_folder(LUNAVERA_FIXTURE_DIST);
};

TEST_F(FixtureTable, EveryFileIsFoundWithItsPlainBytes) {
    // Equal counts, together with every file being found below, mean that the table has no entries
    // beyond the files.
    ASSERT_EQ(table.entries().size(), files.size());
    for (const embedder::SourceFile& file : files) {
        const auto plain = table.get(file.path);
        ASSERT_TRUE(plain.has_value()) << file.path;
        EXPECT_EQ(*plain, file.bytes) << file.path;
    }
}

TEST_F(FixtureTable, EntriesAreBrotliStreamsOfTheFiles) {
    for (const AssetEntry& entry : table.entries()) {
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&](const auto& f) { return f.path == entry.path; });
        ASSERT_NE(file, files.end()) << entry.path;
        // Decoded with the plain one-shot decoder, independent of the table's own code.
        std::vector<std::uint8_t> plain(file->bytes.size() + 1);
        std::size_t size = plain.size();
        ASSERT_EQ(BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &size,
                                          plain.data()),
                  BROTLI_DECODER_RESULT_SUCCESS);
        plain.resize(size);
        EXPECT_EQ(plain, file->bytes) << entry.path;
        EXPECT_TRUE(entry.path.starts_with("/"));
    }
}

TEST_F(FixtureTable, NearMissesAreNotFound) {
    // Near misses cover: a missing leading slash, case changes, truncated or extended names,
    // trailing slashes or spaces, a doubled slash, an unresolved "..", an extra suffix and a
    // folder prefix. Lookups must match the stored path exactly.
    const char* misses[] = {
        "",
        "/",
        "index.html",
        "/Index.html",
        "/index.htm",
        "/index.html/",
        "/index.html ",
        "/INDEX.HTML",
        "/assets/index-fx1main.js",
        "/assets/index-Fx1main",
        "/assets",
        "/assets/",
        "//index.html",
        "/assets/../index.html",
        "/favicon.svg.gz",
        "/no-such-file.js",
    };
    for (const char* path : misses) {
        EXPECT_FALSE(table.get(path).has_value()) << path;
        EXPECT_EQ(table.find(path), nullptr) << path;
    }
    // A path with an embedded NUL must not match the path before it.
    EXPECT_EQ(table.find(std::string_view("/favicon.svg\0x", 14)), nullptr);
}

TEST_F(FixtureTable, ScriptHashesAreSevenInPathOrderAndMatchThePlainBytes) {
    std::vector<std::string> expected;
    for (const embedder::SourceFile& file : files) {
        if (file.path.ends_with(".js")) expected.push_back(embedder::script_hash(file.bytes));
    }
    // The fixture holds seven .js files. The expected hashes keep the ascending path order of
    // read_folder.
    ASSERT_EQ(expected.size(), 7u);
    // The same list is expected for the index page, a path without its slash and an unknown page.
    for (std::string_view page : {"/index.html", "index.html", "/other"}) {
        const std::vector<std::string_view> hashes = table.script_hashes(page);
        ASSERT_EQ(hashes.size(), expected.size()) << page;
        for (std::size_t i = 0; i < hashes.size(); ++i) {
            EXPECT_EQ(hashes[i], expected[i]);
            EXPECT_EQ(hashes[i].size(), 53u);
            EXPECT_TRUE(hashes[i].starts_with("'sha256-") && hashes[i].ends_with("'"));
        }
    }
}

TEST_F(FixtureTable, SetUpChangesNothingAndCopiesShareTheData) {
    AssetTable copy = table;
    copy.setup();
    ASSERT_EQ(copy.entries().size(), table.entries().size());
    // Equal data pointers show that the copy refers to the same entry storage as the original,
    // rather than holding its own, even after setup().
    EXPECT_EQ(copy.entries().data(), table.entries().data());
    EXPECT_TRUE(copy.get("/index.html").has_value());
}

TEST(DamagedEntry, GetThrowsInsteadOfServingGarbage) {
    // These bytes are not a valid Brotli stream. decompress must report that by throwing, not by
    // returning partial or empty bytes.
    static constexpr std::uint8_t junk[] = {0xff, 0xfe, 0xfd, 0xfc};
    const AssetEntry entry{"/junk.js", junk, 10};
    EXPECT_THROW(decompress(entry), std::runtime_error);
}

}  // namespace
}  // namespace lunavera
