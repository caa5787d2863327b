/*
 * Unit tests for the storage pieces: the object name and image signature rules, the multipart
 * parser on a body shaped like the client's upload, and the write-once behaviour of Bucket on a
 * real temporary folder.
 */
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <string>

#include "storage/bucket.hpp"
#include "storage/multipart.hpp"
#include "storage/upload_rules.hpp"

namespace lunavera::storage {
namespace {

using namespace std::string_literals;

TEST(StorageRules, ObjectNamesStayInTheFolder) {
    // "logo-0.5.logo" passes because only the allowed characters and the leading dot are checked,
    // not the extension.
    for (const char* ok : {"logo-0.123.png", "a", "LOGO_1.jpeg", "logo-0.5.logo"}) {
        EXPECT_TRUE(valid_object_name(ok)) << ok;
    }
    // Each bad name is empty, starts with '.', or holds a character outside letters, digits, '.',
    // '-' and '_'. This covers traversal, separators, spaces, percent signs, control characters
    // and non-ASCII bytes.
    for (const char* bad : {"", ".", "..", "../x.png", "a/b.png", ".hidden", "a\\b", "a b.png",
                            "%2e%2e", "a\nb", "ş.png"}) {
        EXPECT_FALSE(valid_object_name(bad)) << bad;
    }
    // 201 bytes is one over the 200-byte limit.
    EXPECT_FALSE(valid_object_name(std::string(201, 'a')));
}

TEST(StorageRules, OnlyKnownImagesPass) {
    struct Case {
        std::string bytes;
        const char* type;
    } cases[] = {
        {"\x89PNG\r\n\x1a\n...."s, "image/png"},
        {"\xff\xd8\xff\xe0...."s, "image/jpeg"},
        {"GIF89a...."s, "image/gif"},
        {"RIFF\x10\0\0\0WEBPVP8 "s, "image/webp"},
        {"<svg xmlns='http://www.w3.org/2000/svg'/>"s, nullptr},
        {"<html><script>alert(1)</script>"s, nullptr},
        {"\x89PN"s, nullptr},
        {""s, nullptr},
    };
    // Each accepted case is its signature plus filler, since only the leading bytes are examined.
    // The WebP case supplies the twelve bytes its check needs, and "\x89PN" is a cut-off PNG
    // signature.
    for (const auto& c : cases) {
        auto t = sniff_image_type(c.bytes);
        if (c.type) {
            EXPECT_EQ(t, c.type);
        } else {
            EXPECT_FALSE(t) << c.bytes;
        }
    }
}

TEST(StorageMultipart, ReadsTheClientsFilePart) {
    auto boundary = form_boundary("multipart/form-data; boundary=----x123");
    ASSERT_EQ(boundary, "----x123");
    EXPECT_FALSE(form_boundary("application/json"));
    EXPECT_FALSE(form_boundary("multipart/form-data"));

    // The file data holds a CRLF followed by "--data" to show that only CRLF followed by the full
    // "------x123" delimiter ends a part.
    std::string body =
        "------x123\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n"
        "------x123\r\nContent-Disposition: form-data; name=\"\"; filename=\"logo.png\"\r\n"
        "Content-Type: image/png\r\n\r\n\x89PNG\r\n\x1a\n\r\n--data\r\n------x123--\r\n";
    auto parts = parse_form_data(body, *boundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "cacheControl");
    EXPECT_EQ((*parts)[0].data, "3600");
    EXPECT_FALSE((*parts)[0].filename);
    EXPECT_EQ((*parts)[1].name, "");
    EXPECT_EQ((*parts)[1].filename, "logo.png");
    EXPECT_EQ((*parts)[1].content_type, "image/png");
    EXPECT_EQ((*parts)[1].data, "\x89PNG\r\n\x1a\n\r\n--data");

    // A missing name parameter yields an empty name rather than a failure.
    auto unnamed = parse_form_data(
        "------x123\r\nContent-Disposition: form-data; filename=\"a.png\"\r\n\r\nx\r\n"
        "------x123--",
        *boundary);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ((*unnamed)[0].name, "");
    EXPECT_EQ((*unnamed)[0].filename, "a.png");

    // The bad cases are an empty body, a delimiter with nothing after its CRLF, a body for another
    // boundary, and a part with no Content-Disposition.
    for (std::string bad : {"", "------x123\r\n", "--other\r\n\r\nx\r\n--other--",
                            "------x123\r\nContent-Type: a\r\n\r\nx\r\n------x123--"}) {
        EXPECT_FALSE(parse_form_data(bad, *boundary)) << bad;
    }
}

TEST(StorageBucket, WritesOnceAndReadsBack) {
    // put draws random bytes for its temporary name, so libsodium must be initialised first.
    ASSERT_GE(sodium_init(), 0);
    // The process id keeps concurrent test processes from sharing a folder.
    auto folder =
        std::filesystem::temp_directory_path() / ("bucket-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    Bucket bucket(folder / "logos");
    EXPECT_FALSE(bucket.get("a.png"));
    EXPECT_TRUE(bucket.put("a.png", "first"));
    EXPECT_FALSE(bucket.put("a.png", "second"));
    EXPECT_EQ(bucket.get("a.png"), "first");
    // A traversal name is answered as missing by get and refused with invalid_argument by put.
    EXPECT_FALSE(bucket.get("../logos/a.png"));
    EXPECT_THROW(bucket.put("../b.png", "x"), std::invalid_argument);
    // nothing but the object is left in the folder
    int files = 0;
    // A count of one shows that neither the refused second put nor the temporary-file step left a
    // file behind.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder / "logos")) {
        ++files;
    }
    EXPECT_EQ(files, 1);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lunavera::storage
