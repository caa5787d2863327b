/*
 * Checks serve_asset, normalise_asset_path and content_type_for against a small in-memory table
 * keyed like the embedded one. A parameterised suite gives each request together with the key and
 * type that must answer it. It covers the root, routes with a query or fragment, trailing slashes,
 * percent escapes, the ".html" and "/index.html" fall-backs, letter-case misses and refused input.
 * Separate tests check the debug records in order, the empty-table case, slash handling in
 * normalisation and the content types.
 */
#include "asset_serving.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace lunavera {
namespace {

// The std::less<> comparator lets find take the string_view key without building a std::string.
// "/docs.html" and "/guide/index.html" are reachable from "/docs" and "/guide" only through the
// two fall-backs.
const std::map<std::string, std::string, std::less<>> kTable{
    {"/index.html", "<page>"},           {"/assets/index-abc.js", "main script"},
    {"/assets/index-abc.css", "styles"}, {"/favicon.svg", "<svg/>"},
    {"/assets/a b.js", "spaced"},        {"/docs.html", "docs page"},
    {"/guide/index.html", "guide page"},
};

// Plays the part of the embedded lookup: an exact key match copies the entry's text, and anything
// else gives nothing.
std::optional<std::string> lookup(std::string_view key) {
    const auto it = kTable.find(key);
    if (it == kTable.end()) return std::nullopt;
    return it->second;
}

struct ServeCase {
    std::string request;
    std::string key;
    std::string content_type;
};

class ServeAsset : public testing::TestWithParam<ServeCase> {};

// The bytes are also compared with kTable.at(c.key), so every expected key must itself be a table
// entry, or at throws.
TEST_P(ServeAsset, AnswersFromTheTable) {
    const auto& c = GetParam();
    const auto served = serve_asset(c.request, lookup);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->key, c.key);
    EXPECT_EQ(served->content_type, c.content_type);
    EXPECT_EQ(served->bytes, kTable.at(c.key));
}

// Worked cases: "/%2e%2e/%2e%2e/etc/passwd" decodes to "../../etc/passwd" and is refused.
// "/assets/index-abc.js%00.png" decodes to a NUL. The string built with length 11 keeps its
// embedded NUL, which a plain literal would cut. "/" plus 5000 'a' is over the 1024 limit. "/%4"
// and a trailing "%" are short escapes. All of these fall back to "/index.html".
INSTANTIATE_TEST_SUITE_P(
    Rules, ServeAsset,
    testing::Values(ServeCase{"/", "/index.html", "text/html"},
                    ServeCase{"", "/index.html", "text/html"},
                    ServeCase{"/index.html", "/index.html", "text/html"},
                    ServeCase{"/admin/products", "/index.html", "text/html"},
                    ServeCase{"/reports", "/index.html", "text/html"},
                    ServeCase{"/admin/products?tab=1#top", "/index.html", "text/html"},
                    ServeCase{"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript"},
                    ServeCase{"/assets/index-abc.js/", "/assets/index-abc.js", "text/javascript"},
                    ServeCase{"/assets/index-abc.js?v=2", "/assets/index-abc.js",
                              "text/javascript"},
                    ServeCase{"/assets/index-abc.css", "/assets/index-abc.css", "text/css"},
                    ServeCase{"/favicon.svg", "/favicon.svg", "image/svg+xml"},
                    ServeCase{"/assets/a%20b.js", "/assets/a b.js", "text/javascript"},
                    ServeCase{"/assets/index%2Dabc.js", "/assets/index-abc.js", "text/javascript"},
                    ServeCase{"/docs", "/docs.html", "text/html"},
                    ServeCase{"/guide", "/guide/index.html", "text/html"},
                    // letter case differs from an entry: a miss, so the page answers
                    ServeCase{"/assets/INDEX-abc.js", "/index.html", "text/html"},
                    ServeCase{"/Index.html", "/index.html", "text/html"},
                    // bad input never names anything but a table entry
                    ServeCase{"/../etc/passwd", "/index.html", "text/html"},
                    ServeCase{"/assets/../index.html", "/index.html", "text/html"},
                    ServeCase{"/%2e%2e/%2e%2e/etc/passwd", "/index.html", "text/html"},
                    ServeCase{"/assets/index-abc.js%00.png", "/index.html", "text/html"},
                    ServeCase{std::string("/assets/x\0y", 11), "/index.html", "text/html"},
                    ServeCase{"/%zz", "/index.html", "text/html"},
                    ServeCase{"/assets/index-abc.js%", "/index.html", "text/html"},
                    ServeCase{"/%4", "/index.html", "text/html"},
                    ServeCase{"/" + std::string(5000, 'a'), "/index.html", "text/html"},
                    ServeCase{"//etc/passwd", "/index.html", "text/html"}));

// "/admin/products" misses all three candidates, so the sink gets three records in the order they
// are tried, each naming the normalised path without its leading slash.
TEST(ServeAsset, RecordsEachFallbackInOrder) {
    std::vector<std::string> records;
    const auto served = serve_asset("/admin/products", lookup,
                                    [&](std::string_view r) { records.emplace_back(r); });
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(records,
              (std::vector<std::string>{
                  "Asset `admin/products` not found; fallback to admin/products.html",
                  "Asset `admin/products` not found; fallback to admin/products/index.html",
                  "Asset `admin/products` not found; fallback to index.html",
              }));
}

// A hit on the first candidate never reaches emit, so no record is written.
TEST(ServeAsset, RecordsNothingForADirectHit) {
    std::vector<std::string> records;
    serve_asset("/favicon.svg", lookup, [&](std::string_view r) { records.emplace_back(r); });
    EXPECT_TRUE(records.empty());
}

// With a lookup that never finds anything, even the "/index.html" fall-back misses; that is the
// only case that yields nothing.
TEST(ServeAsset, AnswersNothingWithoutAPage) {
    const AssetLookup empty = [](std::string_view) { return std::optional<std::string>{}; };
    EXPECT_FALSE(serve_asset("/", empty).has_value());
}

// "/a%2F" keeps its decoded slash because the slash is stripped before decoding. "%C3%A7" shows
// the result is raw decoded bytes.
TEST(NormaliseAssetPath, RemovesOneTrailingSlashBeforeDecoding) {
    EXPECT_EQ(normalise_asset_path("/a/"), "a");
    EXPECT_EQ(normalise_asset_path("/a%2F"), "a/");
    EXPECT_EQ(normalise_asset_path("/"), "index.html");
    EXPECT_EQ(normalise_asset_path("/%C3%A7"), "\xC3\xA7");
}

// The last line checks the fallback type for an extension outside the list.
TEST(ContentTypeFor, NamesTheFourTypes) {
    EXPECT_EQ(content_type_for("/assets/x.js"), "text/javascript");
    EXPECT_EQ(content_type_for("/assets/x.css"), "text/css");
    EXPECT_EQ(content_type_for("/x.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/index.html"), "text/html");
    EXPECT_EQ(content_type_for("/x.bin"), "application/octet-stream");
}

}  // namespace
}  // namespace lunavera
