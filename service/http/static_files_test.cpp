/*
 * Checks static_files against one prepared folder. It holds an interface folder with index.html, a
 * hashed asset and an icon, a secret file beside it, a sibling folder sharing the name's prefix,
 * and an inside link pointing out. Each table case sends a path and expects a status, and for 200s
 * a body and Content-Type.
 */
#include "http/static_files.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "store/test_folder.hpp"

namespace lunavera::http {
namespace {

// Creates the parent folders first; the temporary stream is flushed and closed at the end of the
// statement.
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

TEST(StaticFiles, ServesFilesRoutesOfTheInterfaceAndNothingOutside) {
    lunavera::testing::TestFolder folder;
    const auto ui = folder.path() / "ui";
    write(ui / "index.html", "<html>");
    write(ui / "assets" / "app-1234.js", "js");
    write(ui / "icon.svg", "<svg/>");
    write(folder.path() / "secret.txt", "secret");
    write(folder.path() / "ui-other" / "x.txt", "other");
    // A link inside the folder to a file outside it: the lookup finds a regular file, so only the
    // canonical prefix check turns it into a 404.
    std::filesystem::create_symlink(folder.path() / "secret.txt", ui / "link.txt");
    const auto handler = static_files(ui);
    struct Case {
        const char* path;
        int status;
        const char* body;
        const char* type;
    };
    // Extensionless routes expect index.html; the traversal cases cover a raw "..", an encoded
    // "..", an encoded slash and the sibling prefix.
    const Case cases[] = {
        {"/", 200, "<html>", "text/html; charset=utf-8"},
        {"/dashboard", 200, "<html>", "text/html; charset=utf-8"},
        {"/admin/products", 200, "<html>", "text/html; charset=utf-8"},
        {"/assets/app-1234.js", 200, "js", "text/javascript; charset=utf-8"},
        {"/icon.svg", 200, "<svg/>", "image/svg+xml"},
        {"/missing.js", 404, nullptr, nullptr},
        {"/../secret.txt", 404, nullptr, nullptr},
        {"/%2e%2e/secret.txt", 404, nullptr, nullptr},
        {"/assets/..%2F..%2Fsecret.txt", 404, nullptr, nullptr},
        {"/../ui-other/x.txt", 404, nullptr, nullptr},
        {"/link.txt", 404, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        Request request;
        request.method = "GET";
        request.path = c.path;
        const auto response = handler(request);
        EXPECT_EQ(response.status, c.status) << c.path;
        // The 404 cases carry a null body, so only 200 answers have their body and type checked.
        if (c.body) {
            EXPECT_EQ(response.body, c.body) << c.path;
            ASSERT_NE(response.header("Content-Type"), nullptr);
            EXPECT_EQ(*response.header("Content-Type"), c.type) << c.path;
        }
    }
}

}  // namespace
}  // namespace lunavera::http
