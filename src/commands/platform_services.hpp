#pragma once
// What the commands need from the platform. The real implementations are the platform
// layer's (GTK dialogs and windows, the system's URI handler); tests use doubles. Every method is
// called on a task thread, never on the UI thread, and may block until the platform answers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lunavera::commands {

struct DialogFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot, e.g. "csv"
};

struct SaveDialogRequest {
    std::string window_label;  // the picker is modal to this window
    std::optional<std::string> title;
    std::optional<std::string> folder;     // folder to open the picker in
    std::optional<std::string> file_name;  // suggested name
    std::vector<DialogFilter> filters;
    bool can_create_directories = false;
};

struct OpenDialogRequest {
    std::string window_label;
    std::optional<std::string> title;
    std::optional<std::string> folder;
    std::vector<DialogFilter> filters;
    bool multiple = false;
    bool directory = false;  // pick folders instead of files
};

enum class MessageKind { info, warning, error };
enum class MessageButtons { ok, ok_cancel, yes_no };

struct MessageDialogRequest {
    std::string window_label;
    std::optional<std::string> title;
    std::string message;
    MessageKind kind = MessageKind::info;
    MessageButtons buttons = MessageButtons::ok;
};

class DialogLayer {
  public:
    virtual ~DialogLayer() = default;
    // Shows the save picker and waits for the user. Answers the chosen file's path, or nothing
    // when cancelled.
    virtual std::optional<std::string> save_file(const SaveDialogRequest& request) = 0;
    // Shows the open picker; the chosen paths, or nothing when cancelled.
    virtual std::optional<std::vector<std::string>> open_files(
        const OpenDialogRequest& request) = 0;
    // Shows a message; true when the user pressed Ok or Yes.
    virtual bool message(const MessageDialogRequest& request) = 0;
};

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // Hands the address to the system's handler. Answers an error text on failure.
    virtual std::optional<std::string> open_url(const std::string& url) = 0;
    // Shows the item selected in the system's file manager. Answers an error text on failure.
    virtual std::optional<std::string> reveal(const std::string& path) = 0;
};

// Physical pixels, as the display counts them.
struct Position {
    int x = 0;
    int y = 0;
};
struct Extent {
    int width = 0;
    int height = 0;
};

struct MonitorInfo {
    std::string name;
    Position position;
    Extent size;
    Position work_position;  // the part not taken by panels and docks
    Extent work_size;
    double scale_factor = 1;
    bool primary = false;
};

struct WindowInfo {
    std::string label;
    std::string title;
    Position inner_position;  // the web view's area, on the screen
    Extent inner_size;
    Position outer_position;  // with the frame the window manager draws
    Extent outer_size;
    Position webview_position;  // the web view inside the window
    Extent webview_size;
    double scale_factor = 1;
    bool focused = false;
    bool maximized = false;
    bool minimized = false;
    bool fullscreen = false;
    bool visible = false;
    bool resizable = false;
    bool decorated = false;
    bool always_on_top = false;
    bool enabled = false;
    bool closable = true;
    bool dark = false;
    std::optional<MonitorInfo> monitor;
};

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
};

// Menus shown by the platform: a tree of entries, each with the number the page knows it by.
struct MenuEntry {
    std::uint32_t rid = 0;
    std::string id;
    std::string text;
    bool enabled = true;
    std::optional<bool> checked;  // a check item
    bool separator = false;
    std::vector<MenuEntry> items;  // a submenu when not empty
};

class DesktopLayer {
  public:
    virtual ~DesktopLayer() = default;
    // The open windows, in the order they were created.
    virtual std::vector<WindowInfo> windows() = 0;
    virtual std::vector<MonitorInfo> monitors() = 0;
    virtual Position cursor_position() = 0;
    // False when there is no such window.
    virtual bool toggle_maximize(std::string_view label) = 0;
    // Answers an error text when the window's developer tools cannot be shown.
    virtual std::optional<std::string> toggle_devtools(std::string_view label) = 0;
    // A folder of the user or the system by name: "home", "data", "config", "cache", "temp",
    // "desktop", "documents", "downloads", "music", "pictures", "public", "templates",
    // "videos", "executable"; nothing when the system has none.
    virtual std::optional<std::string> directory(std::string_view name) = 0;
    // PNG, ICO, JPEG and the other formats the system reads.
    virtual std::variant<Image, std::string> decode_image(std::span<const std::uint8_t> bytes) = 0;
    // Runs the page's callback with a JSON value, if the window still shows a page.
    virtual void run_page_callback(std::string_view label, std::uint32_t callback,
                                   std::string json) = 0;
    // Shows the menu at the pointer (or at `at`, inside the window) and answers the rid of the
    // chosen entry, or nothing when dismissed. An error text when it cannot be shown.
    virtual std::variant<std::optional<std::uint32_t>, std::string> popup_menu(
        std::string_view label, const MenuEntry& menu, std::optional<Position> at) = 0;
};

}  // namespace lunavera::commands
