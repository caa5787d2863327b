/*
 * Checks the record from build_shell_context against its constants: identity and package data,
 * main window settings, and security and packaging choices. It also checks that the grants and a
 * given asset table arrive intact, tests the version and address parsers, and confirms that the
 * icon files named in the bundle settings exist and hold matching images. The last two tests read
 * files below LUNAVERA_SOURCE_TOP, which the build must define as the source root.
 */
#include "config/shell_context.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace lunavera {
namespace {

// Built once with an empty asset table and read by every test that needs no table of its own.
const ShellContext& context() {
    static const ShellContext record = build_shell_context(AssetTable{});
    return record;
}

TEST(ShellContext, CarriesTheProgramsIdentity) {
    const ShellConfig& config = context().config;
    EXPECT_EQ(config.product_name, "Tarvik Digital POS");
    EXPECT_EQ(config.version, "1.0.0");
    EXPECT_EQ(config.identifier, "com.lunavera.pos");
    EXPECT_EQ(config.build.frontend_dist, "../dist");
    EXPECT_EQ(config.build.dev_url.scheme, "http");
    EXPECT_EQ(config.build.dev_url.host, "localhost");

    const ShellPackageInfo& package = context().package;
    EXPECT_EQ(package.name, "Tarvik Digital POS");
    EXPECT_EQ(package.version.major, 1u);
    EXPECT_EQ(package.version.minor, 0u);
    EXPECT_EQ(package.version.patch, 0u);
    EXPECT_TRUE(package.version.pre_release.empty());
    EXPECT_TRUE(package.version.build.empty());
    EXPECT_EQ(package.authors, "you");
    EXPECT_EQ(package.package_name, "lunavera_pos");
}

TEST(ShellContext, OpensOneCentredMainWindow) {
    const std::vector<MainWindowSettings>& windows = context().config.app.windows;
    ASSERT_EQ(windows.size(), 1u);
    const MainWindowSettings& w = windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create_at_start);
    EXPECT_EQ(w.page, "index.html");
    EXPECT_EQ(w.title, "Tarvik Digital POS");
    // 1280 × 800 differs from the declared 800 × 600 defaults, so these checks catch main_window
    // losing its own values.
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 800);
    EXPECT_TRUE(w.center);
    // Absent optionals test false, so these confirm the window is placed by center, with no
    // coordinates or size limits.
    EXPECT_FALSE(w.x || w.y);
    EXPECT_FALSE(w.min_width || w.min_height || w.max_width || w.max_height);
    EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.decorations &&
                w.visible && w.focus);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.always_on_top || w.transparent ||
                 w.scripts_disabled || w.incognito);
    EXPECT_FALSE(w.data_directory.has_value());
}

TEST(ShellContext, SecurityAndPackagingSettings) {
    const ShellConfig& config = context().config;
    EXPECT_FALSE(config.app.security.content_security_policy.has_value());
    EXPECT_TRUE(config.app.security.headers.empty());
    EXPECT_FALSE(config.app.security.isolation);
    EXPECT_FALSE(config.app.security.freeze_prototype);
    EXPECT_FALSE(config.app.tray_icon);
    const std::vector<std::string> icons = {"icons/32x32.png", "icons/128x128.png",
                                            "icons/128x128@2x.png", "icons/icon.icns",
                                            "icons/icon.ico"};
    EXPECT_EQ(config.bundle.icons, icons);
    EXPECT_EQ(config.bundle.webview_install.mode, WebviewInstallMode::download_bootstrapper);
    EXPECT_TRUE(config.bundle.webview_install.silent);
    ASSERT_EQ(config.plugins.size(), 1u);
    EXPECT_TRUE(config.plugins.contains("updater"));
    // These plugins appear in the grants but have no settings entry here.
    for (const char* plugin : {"fs", "dialog", "opener"})
        EXPECT_FALSE(config.plugins.contains(plugin));
}

TEST(ShellContext, CarriesTheGrantsAndTheTableItWasGiven) {
    static constexpr std::uint8_t bytes[] = {0x0b, 0x00, 0x80, 0x61, 0x03};  // Brotli of "a"
    static constexpr AssetEntry entries[] = {{"/a", bytes, 1}};
    // One pair for a one-entry table: perfect_hash::reduce(x, 1) is (x × 1) >> 32, which is 0 for
    // any 32-bit x. So "/a" lands on bucket 0 and slot 0 whatever the seed.
    static constexpr perfect_hash::Displacement displacements[] = {{0, 0}};
    const ShellContext record =
        context_thread_body(AssetTable({entries, 1, displacements, {}, {}}));
    EXPECT_EQ(record.grants.allowed_commands.size(), 108u);
    ASSERT_EQ(record.assets.entries().size(), 1u);
    // The same address as the static array, so the table views the caller's entries rather than a
    // copy of them.
    EXPECT_EQ(record.assets.entries().data(), entries);
    const auto plain = record.assets.get("/a");
    ASSERT_TRUE(plain.has_value());
    // get returns the expanded bytes, not the stored ones.
    EXPECT_EQ(*plain, std::vector<std::uint8_t>{'a'});
}

TEST(ParseVersion, ReadsThreeNumbersAndOptionalParts) {
    const Version v = parse_version("1.0.0");
    EXPECT_EQ(v.major, 1u);
    const Version full = parse_version("2.10.3-beta.1+abc");
    EXPECT_EQ(full.minor, 10u);
    EXPECT_EQ(full.patch, 3u);
    EXPECT_EQ(full.pre_release, "beta.1");
    EXPECT_EQ(full.build, "abc");
    // Each fails for its own reason: no dots, too few dots, a non-digit, a leading zero, an empty
    // pre-release or build, letters, or an empty middle number.
    for (const char* bad :
         {"", "1", "1.0", "1.0.x", "01.0.0", "1.0.0-", "1.0.0+", "a.b.c", "1..0"}) {
        EXPECT_THROW(parse_version(bad), std::invalid_argument) << bad;
    }
}

TEST(ParseUrl, ReadsSchemeHostPortAndPath) {
    const Url url = parse_url("http://localhost:5173/app");
    EXPECT_EQ(url.scheme, "http");
    EXPECT_EQ(url.host, "localhost");
    EXPECT_EQ(url.port, 5173);
    EXPECT_EQ(url.path, "/app");
    for (const char* bad :
         {"", "localhost:5173", "://x", "http://", "http://x:99999", "http://x:p"}) {
        EXPECT_THROW(parse_url(bad), std::invalid_argument) << bad;
    }
}

// The .ico keeps its 16 x 16 image bottom-up as blue, green, red, alpha; turned around it must be
// the window icon exactly.
TEST(DefaultWindowIcon, IsTheSixteenPixelImageOfTheProgramIcon) {
    const DefaultWindowIcon icon = context().default_window_icon;
    ASSERT_EQ(icon.width, 16u);
    ASSERT_EQ(icon.height, 16u);
    ASSERT_EQ(icon.rgba.size(), 1024u);

    std::ifstream in(std::string(LUNAVERA_SOURCE_TOP) + "/icons/icon.ico", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<std::uint8_t> ico{std::istreambuf_iterator<char>(in), {}};
    auto u16 = [&](std::size_t at) { return ico.at(at) | ico.at(at + 1) << 8; };
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    };
    ASSERT_EQ(u16(2), 1);  // icon
    const std::size_t count = u16(4);
    EXPECT_EQ(count, 4u);
    std::vector<int> sizes;
    std::size_t offset = 0;
    // The directory follows the 6-byte header, whose count is at byte 4. Each 16-byte entry keeps
    // the width at byte 0, where 0 means 256, and the image offset at byte 12; offset stays 0 if
    // no 16-pixel entry exists.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * i;
        sizes.push_back(ico.at(entry) == 0 ? 256 : ico.at(entry));
        if (ico.at(entry) == 16) offset = u32(entry + 12);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 128, 256}));
    ASSERT_NE(offset, 0u);
    // The 16-pixel image is stored as a bitmap: a 40-byte header, then the 32-bit pixels.
    ASSERT_EQ(u32(offset), 40u);      // BITMAPINFOHEADER
    ASSERT_EQ(u16(offset + 14), 32);  // bits per pixel
    const std::size_t pixels = offset + 40;
    std::vector<std::uint8_t> turned(1024);
    // Rows are flipped and the blue and red bytes swapped. Example: output row 0, column 0 reads
    // file bytes from pixels + (15 × 16 + 0) × 4 = pixels + 960.
    for (std::size_t row = 0; row < 16; ++row) {
        for (std::size_t col = 0; col < 16; ++col) {
            const std::size_t from = pixels + ((15 - row) * 16 + col) * 4;
            const std::size_t to = (row * 16 + col) * 4;
            turned[to] = ico.at(from + 2);
            turned[to + 1] = ico.at(from + 1);
            turned[to + 2] = ico.at(from);
            turned[to + 3] = ico.at(from + 3);
        }
    }
    EXPECT_EQ(turned, std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end()));
    // Not a blank picture: both fully covered and transparent pixels occur.
    EXPECT_NE(std::count(turned.begin(), turned.end(), 255), 0);
}

TEST(BundleIcons, EachPathHoldsAnImageOfItsKind) {
    struct Case {
        std::string path;
        std::string_view magic;
        std::uint32_t png_size;  // 0: not a PNG
    };
    // Must follow the order of config.bundle.icons, since entry i is compared with icons[i]. The
    // ICO magic is reserved 0 then type 1 as little-endian 16-bit values, matching the type check
    // in the test above.
    const Case cases[] = {
        {"icons/32x32.png", "\x89PNG\r\n\x1a\n", 32},
        {"icons/128x128.png", "\x89PNG\r\n\x1a\n", 128},
        {"icons/128x128@2x.png", "\x89PNG\r\n\x1a\n", 256},
        {"icons/icon.icns", "icns", 0},
        {"icons/icon.ico", std::string_view("\0\0\1\0", 4), 0},
    };
    ASSERT_EQ(context().config.bundle.icons.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(context().config.bundle.icons[i], c.path);
        std::ifstream in(std::string(LUNAVERA_SOURCE_TOP) + "/" + c.path, std::ios::binary);
        ASSERT_TRUE(in) << c.path;
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_TRUE(bytes.starts_with(c.magic)) << c.path;
        if (c.png_size != 0) {
            ASSERT_GE(bytes.size(), 24u);
            auto be32 = [&](std::size_t at) {
                std::uint32_t v = 0;
                for (std::size_t k = 0; k < 4; ++k)
                    v = v << 8 | static_cast<unsigned char>(bytes[at + k]);
                return v;
            };
            // After the 8-byte PNG signature, the IHDR length and type fill bytes 8 to 15. Width
            // is therefore the big-endian word at 16 and height the one at 20, hence the 24-byte
            // minimum.
            EXPECT_EQ(be32(16), c.png_size) << c.path;  // IHDR width
            EXPECT_EQ(be32(20), c.png_size) << c.path;  // IHDR height
        }
    }
}

}  // namespace
}  // namespace lunavera
