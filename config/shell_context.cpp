/*
 * Builds the start-up record from constants. shell_config, main_window and package_info fill the
 * configuration and package data. build_shell_context joins these with the default window icon,
 * the command grants and an asset table supplied by the caller. parse_version and parse_url check
 * text forms and throw std::invalid_argument on anything malformed, so a bad constant makes the
 * build throw rather than yield a half-filled record.
 */
#include "config/shell_context.hpp"

#include <charconv>
#include <stdexcept>
#include <utility>

namespace lunavera {

namespace {

// Accepts only a whole run of decimal digits. from_chars fails on empty text and on values beyond
// 64 bits, and trailing characters leave end short of the text's end. A leading zero is refused
// except for the single digit "0", so "0" passes and "01" throws.
std::uint64_t parse_number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool leading_zero = text.size() > 1 && text.front() == '0';
    if (ec != std::errc{} || end != text.data() + text.size() || leading_zero) {
        throw std::invalid_argument("bad version number: " + std::string(text));
    }
    return value;
}

// Only these fields differ from the MainWindowSettings defaults; 1280 × 800 replaces 800 × 600,
// and every other flag keeps its declared value.
MainWindowSettings main_window() {
    MainWindowSettings window;
    window.label = std::string(main_window_label);
    window.create_at_start = true;
    window.page = "index.html";
    window.title = std::string(product_name);
    window.width = 1280;
    window.height = 800;
    window.center = true;
    return window;
}

ShellConfig shell_config() {
    ShellConfig config;
    config.product_name = std::string(product_name);
    config.version = std::string(product_version);
    config.identifier = std::string(app_identifier);
    // Parsed while the record is built, so a malformed literal throws from build_shell_context;
    // with no path part this gives path "/" and port 5173.
    config.build.dev_url = parse_url("http://localhost:5173");
    config.build.frontend_dist = "../dist";
    config.app.windows.push_back(main_window());
    config.bundle.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns", "icons/icon.ico"};
    config.bundle.webview_install = {WebviewInstallMode::download_bootstrapper, true, {}};
    config.plugins.emplace(
        "updater",
        R"({"endpoints":["https://example.com/lunavera-pos/releases/latest.json"],"pubkey":""})");
    return config;
}

ShellPackageInfo package_info() {
    return {std::string(product_name), parse_version(product_version), "you",
            "A desktop point-of-sale program", "lunavera_pos"};
}

}  // namespace

Version parse_version(std::string_view text) {
    Version version;
    if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
        version.build = std::string(text.substr(plus + 1));
        if (version.build.empty()) throw std::invalid_argument("empty build part");
        text = text.substr(0, plus);
    }
    if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(text.substr(dash + 1));
        if (version.pre_release.empty()) throw std::invalid_argument("empty pre-release part");
        text = text.substr(0, dash);
    }
    const std::size_t first = text.find('.');
    // Stays npos when there is no first dot, so one check covers both missing dots. "1..0" gets
    // past this check, but its empty minor part throws in parse_number.
    const std::size_t second = first == std::string_view::npos ? first : text.find('.', first + 1);
    if (second == std::string_view::npos)
        throw std::invalid_argument("version needs three numbers");
    version.major = parse_number(text.substr(0, first));
    version.minor = parse_number(text.substr(first + 1, second - first - 1));
    version.patch = parse_number(text.substr(second + 1));
    return version;
}

Url parse_url(std::string_view text) {
    Url url;
    const std::size_t sep = text.find("://");
    if (sep == std::string_view::npos || sep == 0)
        throw std::invalid_argument("address needs a scheme");
    url.scheme = std::string(text.substr(0, sep));
    std::string_view rest = text.substr(sep + 3);
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    // The last ':' of the authority starts the port, and an empty or non-numeric port throws.
    // Example: "localhost:5173" gives port 5173 and host "localhost"; without a ':' the port stays
    // std::nullopt.
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::uint64_t port = parse_number(authority.substr(colon + 1));
        if (port > 65535) throw std::invalid_argument("port out of range");
        url.port = static_cast<std::uint16_t>(port);
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) throw std::invalid_argument("address needs a host");
    url.host = std::string(authority);
    return url;
}

ShellContext build_shell_context(AssetTable assets) {
    ShellContext context;
    context.config = shell_config();
    context.package = package_info();
    context.default_window_icon = default_window_icon();
    context.grants = build_command_grants();
    context.assets = std::move(assets);
    return context;
}

ShellContext context_thread_body(AssetTable assets) {
    return build_shell_context(std::move(assets));
}

}  // namespace lunavera
