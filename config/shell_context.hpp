/*
 * Declares the start-up record of the desktop shell, the settings types it is made of, the
 * program's identity constants, and the parsers for version and address text. ShellContext holds
 * one ShellConfig, the package info, the default window icon, the command grants and an asset
 * table. build_shell_context fills it once, and context_thread_body is the start-up thread's route
 * to that same build.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/asset_table.hpp"
#include "config/command_grants.hpp"

namespace lunavera {

// Used as the configuration's product name, the package name and the main window title, so a
// change here reaches all three.
inline constexpr std::string_view product_name = "Tarvik Digital POS";
// Passed through parse_version when the package info is built, so it must keep the
// MAJOR.MINOR.PATCH form or build_shell_context throws.
inline constexpr std::string_view product_version = "1.0.0";
inline constexpr std::string_view app_identifier = "com.lunavera.pos";
// The same text as the window "main" that every command grant in the grant tests is bound to.
inline constexpr std::string_view main_window_label = "main";

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;
    std::string build;
};

// "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; throws std::invalid_argument on anything else.
Version parse_version(std::string_view text);

struct Url {
    std::string scheme;
    std::string host;
    // Empty when the address has no ':' part; parse_url keeps values in 0 to 65535.
    std::optional<std::uint16_t> port;
    std::string path;
};

// "scheme://host[:port][/path]"; throws std::invalid_argument on anything else.
Url parse_url(std::string_view text);

enum class TitleBarStyle { visible, transparent, overlay };
enum class ScrollBarStyle { platform_default, fluent_overlay };

// The one window of the program. Sizes are logical pixels; absent settings are std::nullopt.
struct MainWindowSettings {
    std::string label;
    bool create_at_start = true;
    std::string page;
    std::string title;
    // Logical pixels; main_window sets 1280 × 800 instead of these defaults.
    double width = 800;
    double height = 600;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;

    std::optional<double> min_width;
    std::optional<double> min_height;
    std::optional<double> max_width;
    std::optional<double> max_height;
    bool prevent_overflow = false;

    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    bool focus = true;
    bool focusable = true;
    bool visible = true;
    bool decorations = true;
    bool shadow = true;
    bool drag_drop = true;
    bool link_previews = true;
    bool autofill = true;

    bool fullscreen = false;
    bool maximized = false;
    bool transparent = false;
    bool always_on_top = false;
    bool always_on_bottom = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    bool hidden_title = false;
    bool accept_first_mouse = false;
    bool incognito = false;
    bool zoom_hotkeys = false;
    bool browser_extensions = false;
    bool secure_scheme = false;
    bool scripts_disabled = false;
    bool input_accessory_view_disabled = false;

    TitleBarStyle title_bar_style = TitleBarStyle::visible;
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::platform_default;

    std::optional<std::string> user_agent;
    std::optional<std::string> data_directory;
    std::optional<std::string> background_color;
    std::optional<std::string> proxy_url;
    std::optional<std::string> parent;
};

struct SecuritySettings {
    std::optional<std::string> content_security_policy;
    std::map<std::string, std::string> headers;
    bool isolation = false;
    std::vector<std::string> asset_protocol_scope;
    bool freeze_prototype = false;
};

enum class WebviewInstallMode {
    download_bootstrapper,
    embed_bootstrapper,
    offline_installer,
    fixed_runtime,
    skip
};

struct WebviewInstall {
    WebviewInstallMode mode = WebviewInstallMode::download_bootstrapper;
    bool silent = true;
    // Left empty for every other mode.
    std::string fixed_runtime_path;  // only for WebviewInstallMode::fixed_runtime
};

struct BuildSettings {
    Url dev_url;
    std::string frontend_dist;
};

struct AppSettings {
    std::vector<MainWindowSettings> windows;
    SecuritySettings security;
    bool tray_icon = false;
};

struct BundleSettings {
    std::vector<std::string> icons;
    WebviewInstall webview_install;
};

struct ShellConfig {
    std::string product_name;
    std::string version;
    std::string identifier;
    BuildSettings build;
    AppSettings app;
    BundleSettings bundle;
    // Settings by plug-in name, as JSON text.
    std::map<std::string, std::string, std::less<>> plugins;
};

struct ShellPackageInfo {
    std::string name;
    Version version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// 16 × 16 RGBA pixels, top row first; the bytes are constant data, not copied.
struct DefaultWindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A non-owning view of width × height × 4 bytes, which is 1024 for the 16 × 16 icon; copies of
    // the record share the same bytes.
    std::span<const std::uint8_t> rgba;
};

DefaultWindowIcon default_window_icon();

struct ShellContext {
    ShellConfig config;
    ShellPackageInfo package;
    DefaultWindowIcon default_window_icon;
    CommandGrants grants;
    // Owned by the record; build_shell_context moves the caller's table in.
    AssetTable assets;
};

// The whole record, from constants; takes ownership of the asset table.
ShellContext build_shell_context(AssetTable assets);

// Body of the thread that builds the record at start.
ShellContext context_thread_body(AssetTable assets);

}  // namespace lunavera
