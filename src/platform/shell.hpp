#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "commands/platform_services.hpp"

namespace lunavera::platform {

// An error of the platform, as text for the page or standard error.
struct Error {
    std::string message;
};

template <typename T>
using Result = std::variant<T, Error>;

struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint8_t> rgba;  // top row first; must outlive the window
};

struct WindowSpec {
    std::string label;
    std::string title;
    double width = 800;
    double height = 600;
    bool center = false;
    std::optional<double> x;
    std::optional<double> y;
    bool resizable = true;
    bool maximized = false;
    bool fullscreen = false;
    bool decorations = true;
    bool always_on_top = false;
    bool visible = true;
    Icon icon;
    std::string url;  // first page of the web view
};

// One file answered by the custom scheme.
struct SchemeResponse {
    int status = 200;
    std::string content_type;
    std::string body;
};
using SchemeHandler = std::function<SchemeResponse(std::string_view path)>;

struct JsonText {
    std::string text;
};
using CallPayload = std::variant<JsonText, std::vector<std::uint8_t>>;

// One call of the page through the bridge. `answer` must be called at most once, from any
// thread; `drop` (on the UI thread) instead keeps the page's call waiting.
struct PageCall {
    std::string window_label;
    std::string origin;
    std::string invoke_key;
    std::string command;
    CallPayload payload;
    std::vector<std::pair<std::string, std::string>> headers;
    std::function<void(bool ok, std::string json)> answer;
    // Leaves the call unanswered for as long as its page stays (a refused call gets no answer).
    std::function<void()> drop;
};
using CallHandler = std::function<void(PageCall)>;

struct ShellOptions {
    std::string scheme;          // the program's own scheme, e.g. "lunavera"
    std::string data_directory;  // the web view's storage (local storage, cache)
    std::string allowed_origin;  // start-up scripts and calls only for pages of this origin
    std::vector<std::string> start_scripts;
    SchemeHandler scheme_handler;
};

// The user's folder for application data (XDG data home on this platform).
std::string user_data_directory();

// The window, its web view, the custom scheme, the bridge and the dialogs, on one UI thread.
// Methods other than dispatch() are called on the UI thread; dispatch() is safe from any thread.
class Shell {
  public:
    Shell();
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Starts the toolkit and the web view runtime; must run on the main thread first.
    std::optional<Error> start(ShellOptions options);

    // Calls of the page; calls that arrive before a handler is set wait, in order.
    void set_call_handler(CallHandler handler);

    std::optional<Error> open_window(const WindowSpec& spec);
    // Runs the event loop until the last window has closed.
    void run();
    void dispatch(std::function<void()> task);

    // The system's pickers, link handler and window queries, usable from task threads.
    commands::DialogLayer& dialogs();
    commands::LinkOpener& opener();
    commands::DesktopLayer& desktop();

    // Told the window's label whenever a window starts loading a new page.
    void set_page_started_handler(std::function<void(const std::string&)> handler);

    // The toolkit's and the web view's versions, e.g. "GTK 3.24.38, WebKitGTK 2.50.6".
    std::string platform_version() const;

    // Test builds drive the page through these.
    void on_page_loaded(std::string_view label, std::function<void()> callback);
    void evaluate(std::string_view label, std::string async_body,
                  std::function<void(bool ok, std::string json)> done);
    void close_window(std::string_view label);
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        std::string title;
        bool resizable = false;
        bool maximized = false;
        bool has_size_limits = false;
        bool has_icon = false;
        int icon_width = 0;
    };
    std::optional<Geometry> geometry(std::string_view label) const;
    // "off" or "default": how the window's web view composites (see acceleration.hpp).
    std::string acceleration(std::string_view label) const;
    // Distinct colours in a snapshot of the visible page; 0 when none could be taken.
    void count_painted_colours(std::string_view label, std::function<void(int)> done);

    struct Native;

  private:
    std::unique_ptr<Native> native_;
};

}  // namespace lunavera::platform
