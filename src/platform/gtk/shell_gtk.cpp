// GTK 3 + WebKitGTK 4.1 back end of the platform layer.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <type_traits>

#include "platform/acceleration.hpp"
#include "platform/call_queue.hpp"
#include "platform/gtk/compat.hpp"
#include "platform/shell.hpp"
#include "platform/start_scripts.hpp"

namespace lunavera::platform {

namespace {

// Lets unique_ptr release memory that glib allocated, through g_free; GString_ below holds the
// owned gchar* strings that glib calls return.
template <typename T>
struct GFreeDeleter {
    void operator()(T* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter<gchar>>;

// Drops one GObject reference; null is skipped, so a GRef may hold the result of a call that
// returned nothing.
struct GObjectDeleter {
    void operator()(gpointer p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GRef = std::unique_ptr<T, GObjectDeleter>;

std::string origin_of(std::string_view uri) {
    const auto scheme_end = uri.find("://");
    if (scheme_end == std::string_view::npos) return {};
    const auto host_end = uri.find_first_of("/?#", scheme_end + 3);
    return std::string(uri.substr(0, host_end));
}

// Reads a string-valued property. A missing property and one of another type both give an empty
// string, so callers cannot tell absent from empty.
std::string string_property(JSCValue* object, const char* name) {
    GRef<JSCValue> value(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) return {};
    GString_ text(jsc_value_to_string(value.get()));
    return text ? std::string(text.get()) : std::string();
}

// Decodes base64 text into bytes; glib's buffer is copied into the vector and freed on return.
std::vector<std::uint8_t> base64_bytes(const std::string& text) {
    gsize length = 0;
    std::unique_ptr<guchar, GFreeDeleter<guchar>> data(g_base64_decode(text.c_str(), &length));
    return std::vector<std::uint8_t>(data.get(), data.get() + length);
}

}  // namespace

// Per-shell state behind Shell: options, the web context, the open windows and the queue that
// carries page calls to the call handler. Its members are used on the UI thread; other threads
// reach them through dispatch and on_ui.
struct Shell::Native {
    struct ReplyState;

    // One top-level window with its web view. Signal handlers receive a raw pointer to this
    // object, so it must keep one address for its whole life. windows holds it through unique_ptr,
    // and on_window_destroy erases it.
    struct Window {
        Native* native = nullptr;
        std::string label;
        GtkWidget* window = nullptr;
        WebKitWebView* view = nullptr;
        // Decided once when the window opens; Shell::acceleration reports it.
        Acceleration acceleration = Acceleration::engine_default;
        // Run once on the next finished load and then cleared, so each registration fires for one
        // load only.
        std::vector<std::function<void()>> on_loaded;
        // Replies of refused calls, held so that the page gets no answer; released with the page.
        std::vector<std::shared_ptr<ReplyState>> unanswered;
        // Asked to close: the window goes once its page has handed over its storage writes.
        bool closing = false;
    };

    // Holds the page's reply handle until the call is answered; released on the UI thread.
    struct ReplyState {
        Native* native = nullptr;
        // Own references taken in on_message, so the handle and message outlive the signal that
        // delivered them.
        WebKitScriptMessageReply* reply = nullptr;
        JSCValue* message = nullptr;
        // Set by the first answer or by drop, so each call is answered at most once whichever
        // thread gets there first.
        std::atomic<bool> answered{false};

        // The last owner may be a task thread that held the answer callback. The reply and message
        // belong to the UI thread, so their release is moved there through dispatch. The lambda
        // copies both pointers because this object is already gone when the posted task runs.
        ~ReplyState() {
            auto release = [reply = reply, message = message] {
                webkit_script_message_reply_unref(reply);
                g_object_unref(message);
            };
            if (std::this_thread::get_id() == native->ui_thread) {
                release();
            } else {
                native->dispatch(release);
            }
        }
    };

    // Dialog layer for commands. Each method posts its dialog to the UI thread and blocks the
    // calling thread until the user responds.
    class Dialogs : public commands::DialogLayer {
      public:
        explicit Dialogs(Native& native) : native_(native) {}
        std::optional<std::string> save_file(const commands::SaveDialogRequest& request) override;
        std::optional<std::vector<std::string>> open_files(
            const commands::OpenDialogRequest& request) override;
        bool message(const commands::MessageDialogRequest& request) override;

      private:
        Native& native_;
    };

    // Desktop queries and actions for commands; most of them run their GTK work on the UI thread
    // through on_ui.
    class Desktop : public commands::DesktopLayer {
      public:
        explicit Desktop(Native& native) : native_(native) {}
        std::vector<commands::WindowInfo> windows() override;
        std::vector<commands::MonitorInfo> monitors() override;
        commands::Position cursor_position() override;
        bool toggle_maximize(std::string_view label) override;
        std::optional<std::string> toggle_devtools(std::string_view label) override;
        std::optional<std::string> directory(std::string_view name) override;
        std::variant<commands::Image, std::string> decode_image(
            std::span<const std::uint8_t> bytes) override;
        void run_page_callback(std::string_view label, std::uint32_t callback,
                               std::string json) override;
        std::variant<std::optional<std::uint32_t>, std::string> popup_menu(
            std::string_view label, const commands::MenuEntry& menu,
            std::optional<commands::Position> at) override;

      private:
        Native& native_;
    };

    class Opener : public commands::LinkOpener {
      public:
        explicit Opener(Native& native) : native_(native) {}
        std::optional<std::string> open_url(const std::string& url) override;
        std::optional<std::string> reveal(const std::string& path) override;

      private:
        Native& native_;
    };

    ShellOptions options;
    // Recorded at construction and again in start; on_ui and ~ReplyState compare against it to
    // decide whether to run inline or post.
    std::thread::id ui_thread = std::this_thread::get_id();
    WebKitWebContext* context = nullptr;
    // In opening order; this order is the order of windows() and decides which window find returns
    // first.
    std::vector<std::unique_ptr<Window>> windows;
    // Page calls that arrive before set_call_handler are held here and replayed in arrival order
    // when it is set.
    CallQueue<PageCall> calls;
    Dialogs dialogs{*this};
    Opener opener{*this};
    Desktop desktop{*this};
    // Called with the window's label each time a page load starts in that window.
    std::function<void(const std::string&)> page_started;

    // Linear search by label: the first match wins, and the result is null when no window has that
    // label.
    Window* find(std::string_view label) const {
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [&](const auto& w) { return w->label == label; });
        return it == windows.end() ? nullptr : it->get();
    }

    // Runs `task` on the UI thread and waits for its result; called from task threads.
    template <typename Task>
    auto on_ui(Task task) -> std::invoke_result_t<Task> {
        using T = std::invoke_result_t<Task>;
        // On the UI thread the task runs inline, because posting it and then waiting would block
        // the very loop that has to run it.
        if (std::this_thread::get_id() == ui_thread) return task();
        // task and result are captured by reference below. That holds because answer.get keeps
        // this frame alive until the posted task has set the value.
        std::promise<T> result;
        auto answer = result.get_future();
        dispatch([&task, &result] {
            if constexpr (std::is_void_v<T>) {
                task();
                result.set_value();
            } else {
                result.set_value(task());
            }
        });
        return answer.get();
    }

    // Queues task on the default main context at high idle priority. The callback runs it once and
    // returns G_SOURCE_REMOVE, and glib then calls the destroy notify, which deletes the heap
    // copy. Nothing is waited for.
    void dispatch(std::function<void()> task) {
        auto owned = std::make_unique<std::function<void()>>(std::move(task));
        g_idle_add_full(
            G_PRIORITY_HIGH_IDLE,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            owned.release(),
            [](gpointer data) {
                // Wrapping the pointer in a temporary unique_ptr deletes the task when the
                // statement ends.
                std::unique_ptr<std::function<void()>>{static_cast<std::function<void()>*>(data)};
            });
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static void on_view_close(WebKitWebView*, gpointer data);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
    static void on_window_destroy(GtkWidget*, gpointer data);
    void close(Window& window);
};

// Serves requests for the registered scheme. A request whose origin differs from allowed_origin
// fails with not-found. Any other request goes to options.scheme_handler with its path, "/" when
// none. The handler's answer becomes the response body, status and content type.
void Shell::Native::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* native = static_cast<Native*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // An empty or absent URI gives an empty origin, which matches only an empty allowed_origin.
    if (origin_of(uri ? uri : "") != native->options.allowed_origin) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown address");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto answer = native->options.scheme_handler(path ? path : "/");

    // The size is taken before the body is moved out of answer.
    const auto size = answer.body.size();
    // The body moves to the heap so the GBytes can point into it without a copy. The free function
    // deletes the string when the last reference to the bytes goes.
    auto body = std::make_unique<std::string>(std::move(answer.body));
    const auto* data_start = body->data();
    GBytes* bytes = g_bytes_new_with_free_func(
        data_start, size,
        [](gpointer p) { std::unique_ptr<std::string>{static_cast<std::string*>(p)}; },
        body.release());
    // The stream holds its own reference to the bytes, so ours is dropped straight away.
    GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GRef<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                          nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    // The page only sees the type when it is in the header map as well.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Turns one bridge message into a PageCall. The message object carries key and cmd, plus either
// base64 for raw bytes or json text, and optionally a headers object whose properties become
// name-value pairs. Returning TRUE tells WebKit that the reply will come later through the held
// reply handle.
gboolean Shell::Native::on_message(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer data) {
    auto* window = static_cast<Window*>(data);
    auto* native = window->native;
    // A message that is not an object is left unhandled and gets no PageCall.
    if (!jsc_value_is_object(message)) return FALSE;

    // Shared by answer and drop; the extra references keep the reply and message alive after this
    // signal returns.
    auto state = std::make_shared<ReplyState>();
    state->native = native;
    state->reply = webkit_script_message_reply_ref(reply);
    state->message = JSC_VALUE(g_object_ref(message));

    PageCall call;
    call.window_label = window->label;
    const char* uri = webkit_web_view_get_uri(window->view);
    // The origin comes from the view's current URI, not from anything the message itself says.
    call.origin = origin_of(uri ? uri : "");
    call.invoke_key = string_property(message, "key");
    call.command = string_property(message, "cmd");
    // The mere presence of base64, even empty, selects bytes; otherwise the json text is used,
    // empty when absent.
    if (jsc_value_object_has_property(message, "base64")) {
        call.payload = base64_bytes(string_property(message, "base64"));
    } else {
        call.payload = JsonText{string_property(message, "json")};
    }
    GRef<JSCValue> headers(jsc_value_object_get_property(message, "headers"));
    if (headers && jsc_value_is_object(headers.get())) {
        gchar** names = jsc_value_object_enumerate_properties(headers.get());
        for (gchar** name = names; name && *name; ++name) {
            call.headers.emplace_back(*name, string_property(headers.get(), *name));
        }
        g_strfreev(names);
    }
    // The atomic exchange lets only the first answer through, and none after drop. The reply is
    // sent on the UI thread as a JSON string {"ok":…,"value":…}, where empty json becomes null.
    // For example, answer(true, "42") sends {"ok":true,"value":42}.
    call.answer = [state](bool ok, std::string json) {
        if (state->answered.exchange(true)) return;
        state->native->dispatch([state, ok, json = std::move(json)] {
            const std::string envelope = std::string("{\"ok\":") + (ok ? "true" : "false") +
                                         ",\"value\":" + (json.empty() ? "null" : json) + "}";
            // The string value must be made in the same script context that sent the message.
            JSCContext* context = jsc_value_get_context(state->message);
            GRef<JSCValue> value(jsc_value_new_string(context, envelope.c_str()));
            webkit_script_message_reply_return_value(state->reply, value.get());
        });
    };
    // Marks the call answered, so a later answer sends nothing. It then keeps the state in the
    // window, which holds the reply handle and leaves the page's call unresolved until the next
    // load clears unanswered.
    call.drop = [window, state] {
        state->answered = true;
        window->unanswered.push_back(state);
    };
    // Goes to the call handler now, or waits in the queue until set_call_handler attaches one.
    native->calls.push(std::move(call));
    return TRUE;
}

// A new load releases the held refused replies and reports the label to page_started. A finished
// load runs and clears on_loaded. Other load events do nothing.
void Shell::Native::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* window = static_cast<Window*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        window->unanswered.clear();
        if (window->native->page_started) window->native->page_started(window->label);
    }
    if (event != WEBKIT_LOAD_FINISHED) return;
    // Moved out before running, so a callback that registers another through on_page_loaded adds
    // it to the next load's list, not the one being iterated.
    auto callbacks = std::move(window->on_loaded);
    window->on_loaded.clear();
    for (auto& callback : callbacks) callback();
}

// The web process sends a page's local storage writes to the network process on its own, and
// drops those not yet sent when the page goes. A round trip from the page to the same storage
// queue (IndexedDB's list of databases) answers only after every earlier write has arrived there,
// and the network process commits what has arrived when the program exits.
constexpr const char* kStorageFence = "await indexedDB.databases();";
// A page that cannot answer (a script that never yields, a dialog held open) closes anyway.
constexpr guint kCloseDeadlineMs = 3000;

// Closing waits for the storage fence or the deadline, whichever comes first, and then destroys
// the widget. The closing flag turns repeated requests from the close button, a script close or
// close_window into no-ops.
void Shell::Native::close(Window& window) {
    if (window.closing) return;
    window.closing = true;
    // Shared by the timeout and the script callback. Each holds its own shared_ptr, so the object
    // lives until both glib callbacks have let go.
    struct Closing {
        Native* native;
        Window* window;
        guint deadline = 0;

        // Runs from whichever finishes first, and stops the timer if it is still armed. The widget
        // is destroyed only while this Window is still listed and marked closing, so the second
        // caller, after on_window_destroy has erased it, destroys nothing.
        void finish() {
            if (deadline) g_source_remove(deadline);
            deadline = 0;
            auto& all = native->windows;
            if (std::any_of(all.begin(), all.end(),
                            [this](const auto& w) { return w.get() == window && w->closing; })) {
                gtk_widget_destroy(window->window);
            }
        }
    };
    auto closing = std::make_shared<Closing>(Closing{this, &window});
    using Held = std::shared_ptr<Closing>;
    // Fires after kCloseDeadlineMs if the fence has not returned. Zeroing deadline first keeps
    // finish from removing the very source that is running.
    closing->deadline = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kCloseDeadlineMs,
        [](gpointer data) -> gboolean {
            auto& held = *static_cast<Held*>(data);
            held->deadline = 0;
            held->finish();
            return G_SOURCE_REMOVE;
        },
        std::make_unique<Held>(closing).release(),
        [](gpointer data) { std::unique_ptr<Held>{static_cast<Held*>(data)}; });
    // Runs the fence as an async function body in the script world "lunavera-close". Success and
    // failure both end in finish; only the fact that the call finished matters.
    webkit_web_view_call_async_javascript_function(
        window.view, kStorageFence, -1, nullptr, "lunavera-close", nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Held> held(static_cast<Held*>(data));
            // The result is collected only to complete the call and free the value; a script error
            // is ignored.
            GRef<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, nullptr));
            (*held)->finish();
        },
        std::make_unique<Held>(closing).release());
}

void Shell::Native::on_view_close(WebKitWebView*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    window->native->close(*window);
}

// Returning TRUE stops GTK from destroying the window now; close destroys it once the fence or the
// deadline is done.
gboolean Shell::Native::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    window->native->close(*window);
    return TRUE;
}

// Erasing the entry frees the Window, so window must not be used afterwards. Destroying the last
// window ends gtk_main.
void Shell::Native::on_window_destroy(GtkWidget*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    auto* native = window->native;
    std::erase_if(native->windows, [&](const auto& w) { return w.get() == window; });
    if (native->windows.empty()) gtk_main_quit();
}

// The chooser is built and shown on the UI thread while the calling thread blocks on the future.
// request and chosen are captured by reference, which holds because this frame waits for the
// answer.
std::optional<std::string> Shell::Native::Dialogs::save_file(
    const commands::SaveDialogRequest& request) {
    std::promise<std::optional<std::string>> chosen;
    auto answer = chosen.get_future();
    native_.dispatch([this, &request, &chosen] {
        Window* parent = native_.find(request.window_label);
        GtkFileChooserNative* chooser =
            gtk_file_chooser_native_new(request.title ? request.title->c_str() : nullptr,
                                        parent ? GTK_WINDOW(parent->window) : nullptr,
                                        GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
        auto* file_chooser = GTK_FILE_CHOOSER(chooser);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
        gtk_file_chooser_set_do_overwrite_confirmation(file_chooser, TRUE);
        gtk_file_chooser_set_create_folders(file_chooser, request.can_create_directories);
        if (request.folder)
            gtk_file_chooser_set_current_folder(file_chooser, request.folder->c_str());
        if (request.file_name)
            gtk_file_chooser_set_current_name(file_chooser, request.file_name->c_str());
        for (const auto& filter : request.filters) {
            GtkFileFilter* file_filter = gtk_file_filter_new();
            gtk_file_filter_set_name(file_filter, filter.name.c_str());
            for (const auto& extension : filter.extensions) {
                // Each extension becomes a glob pattern: "png" gives "*.png".
                gtk_file_filter_add_pattern(file_filter, ("*." + extension).c_str());
            }
            gtk_file_chooser_add_filter(file_chooser, file_filter);
        }
        // The handler drops the dialog's reference from gtk_file_chooser_native_new and then sets
        // the value. Any response other than accept leaves the optional empty.
        g_signal_connect(
            chooser, "response",
            G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                auto* promise = static_cast<std::promise<std::optional<std::string>>*>(data);
                std::optional<std::string> path;
                if (response == GTK_RESPONSE_ACCEPT) {
                    GString_ name(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
                    if (name) path = name.get();
                }
                g_object_unref(dialog);
                promise->set_value(std::move(path));
            }),
            &chosen);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    });
    return answer.get();
}

// Launches the default handler for the URL on the UI thread and waits. The result is nullopt on
// success, otherwise glib's message or a fixed text.
std::optional<std::string> Shell::Native::Opener::open_url(const std::string& url) {
    std::promise<std::optional<std::string>> outcome;
    auto answer = outcome.get_future();
    native_.dispatch([&url, &outcome] {
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
            outcome.set_value(std::nullopt);
            return;
        }
        std::string message = error ? error->message : "the address could not be opened";
        if (error) g_error_free(error);
        outcome.set_value(std::move(message));
    });
    return answer.get();
}

namespace {

// Common setup for the open dialogs: a modal chooser over the labelled window, or unparented when
// no window has that label, with one named filter per entry.
GtkFileChooserNative* new_chooser(Shell::Native& native, const std::string& label,
                                  const std::optional<std::string>& title,
                                  GtkFileChooserAction action,
                                  const std::vector<commands::DialogFilter>& filters) {
    auto* parent = native.find(label);
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title ? title->c_str() : nullptr, parent ? GTK_WINDOW(parent->window) : nullptr, action,
        nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    for (const auto& filter : filters) {
        GtkFileFilter* file_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(file_filter, filter.name.c_str());
        for (const auto& extension : filter.extensions) {
            gtk_file_filter_add_pattern(file_filter, ("*." + extension).c_str());
        }
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), file_filter);
    }
    return chooser;
}

// GDK gives logical coordinates, so each one is multiplied by the monitor's integer scale to
// report device pixels. A monitor 1920 wide at scale 2 reports 3840. With no model name, the
// monitor is called "monitor N", counting from 1.
commands::MonitorInfo monitor_info(GdkMonitor* monitor, int number) {
    commands::MonitorInfo info;
    const char* model = gdk_monitor_get_model(monitor);
    info.name = model && *model ? model : "monitor " + std::to_string(number + 1);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    GdkRectangle area{}, work{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    info.position = {area.x * scale, area.y * scale};
    info.size = {area.width * scale, area.height * scale};
    info.work_position = {work.x * scale, work.y * scale};
    info.work_size = {work.width * scale, work.height * scale};
    info.scale_factor = scale;
    info.primary = gdk_monitor_is_primary(monitor);
    return info;
}

// Index of the monitor in the display's list; 0 when it is not found.
int monitor_number(GdkDisplay* display, GdkMonitor* monitor) {
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        if (gdk_display_get_monitor(display, i) == monitor) return i;
    }
    return 0;
}

// Dark when the settings ask for the dark variant, or when the theme name contains "dark" in any
// letter case, as in "Adwaita-Dark".
bool prefers_dark(GtkWidget* widget) {
    GtkSettings* settings = gtk_widget_get_settings(widget);
    gboolean dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
                 nullptr);
    // Takes ownership of theme so that every return below frees it.
    GString_ owned(theme);
    if (dark) return true;
    if (!theme) return false;
    GString_ lower(g_ascii_strdown(theme, -1));
    return std::string_view(lower.get()).find("dark") != std::string_view::npos;
}

// A snapshot of one window in device pixels, that is, logical sizes times the window's scale.
// Outer size starts equal to inner size. Frame extents replace it only once the window has a
// GdkWindow; until then position, state flags and monitor keep their defaults.
commands::WindowInfo window_info(const Shell::Native::Window& w) {
    commands::WindowInfo info;
    auto* window = GTK_WINDOW(w.window);
    info.label = w.label;
    const char* title = gtk_window_get_title(window);
    info.title = title ? title : "";
    const int scale = gtk_widget_get_scale_factor(w.window);
    info.scale_factor = scale;
    info.resizable = gtk_window_get_resizable(window);
    info.decorated = gtk_window_get_decorated(window);
    info.closable = gtk_window_get_deletable(window);
    info.focused = gtk_window_is_active(window);
    info.maximized = gtk_window_is_maximized(window);
    info.visible = gtk_widget_is_visible(w.window);
    info.enabled = gtk_widget_is_sensitive(w.window);
    info.dark = prefers_dark(w.window);
    int x = 0, y = 0;
    // The web view's offset inside the window, which is non-zero when something sits above or
    // beside it.
    gtk_widget_translate_coordinates(GTK_WIDGET(w.view), w.window, 0, 0, &x, &y);
    info.webview_position = {x * scale, y * scale};
    info.webview_size = {gtk_widget_get_allocated_width(GTK_WIDGET(w.view)) * scale,
                         gtk_widget_get_allocated_height(GTK_WIDGET(w.view)) * scale};
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    info.inner_size = {width * scale, height * scale};
    info.outer_size = info.inner_size;
    if (GdkWindow* gdk_window = gtk_widget_get_window(w.window)) {
        const auto state = gdk_window_get_state(gdk_window);
        info.minimized = state & GDK_WINDOW_STATE_ICONIFIED;
        info.fullscreen = state & GDK_WINDOW_STATE_FULLSCREEN;
        info.always_on_top = state & GDK_WINDOW_STATE_ABOVE;
        gdk_window_get_origin(gdk_window, &x, &y);
        info.inner_position = {x * scale, y * scale};
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk_window, &frame);
        info.outer_position = {frame.x * scale, frame.y * scale};
        info.outer_size = {frame.width * scale, frame.height * scale};
        GdkDisplay* display = gdk_window_get_display(gdk_window);
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk_window)) {
            info.monitor = monitor_info(monitor, monitor_number(display, monitor));
        }
    }
    return info;
}

// Builds a GtkMenu from entry's items, recursing into submenus with the same chosen pointer so an
// item at any depth reports to one place. An item with a checked value becomes a check item in
// that state. Separators get no handler.
GtkWidget* menu_widget(const commands::MenuEntry& entry, std::optional<std::uint32_t>* chosen) {
    GtkWidget* menu = gtk_menu_new();
    for (const auto& item : entry.items) {
        GtkWidget* widget = nullptr;
        if (item.separator) {
            widget = gtk_separator_menu_item_new();
        } else if (item.checked) {
            widget = gtk_check_menu_item_new_with_label(item.text.c_str());
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), *item.checked);
        } else {
            widget = gtk_menu_item_new_with_label(item.text.c_str());
        }
        gtk_widget_set_sensitive(widget, item.enabled);
        if (!item.items.empty()) {
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu_widget(item, chosen));
        } else if (!item.separator) {
            // The rid is stored on the widget as a pointer-sized integer, so one captureless
            // handler can serve every item.
            g_object_set_data(G_OBJECT(widget), "rid", GUINT_TO_POINTER(item.rid));
            g_signal_connect(
                widget, "activate", G_CALLBACK(+[](GtkMenuItem* menu_item, gpointer data) {
                    *static_cast<std::optional<std::uint32_t>*>(data) =
                        GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(menu_item), "rid"));
                }),
                chosen);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    }
    gtk_widget_show_all(menu);
    return menu;
}

// True when /dev/dri holds a renderD* node that this user can both read and write. A missing or
// unreadable directory counts as none.
bool has_render_node() {
    GError* error = nullptr;
    GDir* dir = g_dir_open("/dev/dri", 0, &error);
    if (!dir) {
        g_clear_error(&error);
        return false;
    }
    bool found = false;
    while (const char* name = g_dir_read_name(dir)) {
        const std::string path = std::string("/dev/dri/") + name;
        if (g_str_has_prefix(name, "renderD") && ::access(path.c_str(), R_OK | W_OK) == 0) {
            found = true;
        }
    }
    g_dir_close(dir);
    return found;
}

// Asked only where a GPU device exists: creating an OpenGL context costs start-up time.
Acceleration display_acceleration(GtkWidget* toplevel) {
    if (!has_render_node()) return choose_acceleration(false, std::nullopt);
    // Realising gives the toplevel a GdkWindow, which opengl_renderer needs before it can create a
    // context.
    gtk_widget_realize(toplevel);
    return choose_acceleration(true, gtk::opengl_renderer(gtk_widget_get_window(toplevel)));
}

}  // namespace

// Works like save_file but for opening: directory switches to folder selection and multiple allows
// several picks. Accept yields the chosen paths; any other response yields nullopt.
std::optional<std::vector<std::string>> Shell::Native::Dialogs::open_files(
    const commands::OpenDialogRequest& request) {
    std::promise<std::optional<std::vector<std::string>>> chosen;
    auto answer = chosen.get_future();
    native_.dispatch([this, &request, &chosen] {
        auto* chooser = new_chooser(native_, request.window_label, request.title,
                                    request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                      : GTK_FILE_CHOOSER_ACTION_OPEN,
                                    request.filters);
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), request.multiple);
        if (request.folder) {
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), request.folder->c_str());
        }
        g_signal_connect(
            chooser, "response",
            G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                auto* promise =
                    static_cast<std::promise<std::optional<std::vector<std::string>>>*>(data);
                std::optional<std::vector<std::string>> paths;
                if (response == GTK_RESPONSE_ACCEPT) {
                    paths.emplace();
                    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                    for (GSList* n = names; n; n = n->next) {
                        paths->emplace_back(static_cast<char*>(n->data));
                    }
                    g_slist_free_full(names, g_free);
                }
                g_object_unref(dialog);
                promise->set_value(std::move(paths));
            }),
            &chosen);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    });
    return answer.get();
}

// Shows a modal message dialog on the UI thread and waits for it. Only OK or Yes gives true;
// Cancel, No and closing the dialog give false. Kinds other than error and warning show as
// information, and button sets other than yes_no and ok_cancel show a single OK.
bool Shell::Native::Dialogs::message(const commands::MessageDialogRequest& request) {
    std::promise<bool> pressed;
    auto answer = pressed.get_future();
    native_.dispatch([this, &request, &pressed] {
        auto* parent = native_.find(request.window_label);
        const GtkMessageType type = request.kind == commands::MessageKind::error ? GTK_MESSAGE_ERROR
                                    : request.kind == commands::MessageKind::warning
                                        ? GTK_MESSAGE_WARNING
                                        : GTK_MESSAGE_INFO;
        const GtkButtonsType buttons =
            request.buttons == commands::MessageButtons::yes_no      ? GTK_BUTTONS_YES_NO
            : request.buttons == commands::MessageButtons::ok_cancel ? GTK_BUTTONS_OK_CANCEL
                                                                     : GTK_BUTTONS_OK;
        // Passing the text through "%s" keeps percent signs in the message from being read as
        // format directives.
        GtkWidget* dialog = gtk_message_dialog_new(
            parent ? GTK_WINDOW(parent->window) : nullptr,
            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
            buttons, "%s", request.message.c_str());
        if (request.title) gtk_window_set_title(GTK_WINDOW(dialog), request.title->c_str());
        g_signal_connect(
            dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                gtk_widget_destroy(GTK_WIDGET(d));
                static_cast<std::promise<bool>*>(data)->set_value(response == GTK_RESPONSE_OK ||
                                                                  response == GTK_RESPONSE_YES);
            }),
            &pressed);
        gtk_widget_show_all(dialog);
    });
    return answer.get();
}

// Runs on the calling thread. It first asks a file manager over the session bus to select the
// item, waiting up to 5000 ms. With no bus, or a failed call, it opens the item's parent folder
// through open_url instead. A path that cannot become a file URI is an error.
std::optional<std::string> Shell::Native::Opener::reveal(const std::string& path) {
    GString_ uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) return "the path cannot be shown: " + path;
    // The file manager's own interface selects the item; without one, its folder is opened.
    GError* error = nullptr;
    // Only a running session bus: asking for one would otherwise start a bus of its own.
    GDBusConnection* bus = g_getenv("DBUS_SESSION_BUS_ADDRESS")
                               ? g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error)
                               : nullptr;
    if (bus) {
        const gchar* uris[] = {uri.get(), nullptr};
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        g_object_unref(bus);
        if (reply) {
            g_variant_unref(reply);
            return std::nullopt;
        }
    }
    g_clear_error(&error);
    // The fallback target is the parent folder: "/srv/a/b.txt" gives "/srv/a".
    GString_ folder(g_path_get_dirname(path.c_str()));
    GString_ folder_uri(g_filename_to_uri(folder.get(), nullptr, nullptr));
    return open_url(folder_uri ? folder_uri.get() : "");
}

// Collected on the UI thread, in opening order.
std::vector<commands::WindowInfo> Shell::Native::Desktop::windows() {
    return native_.on_ui([this] {
        std::vector<commands::WindowInfo> list;
        for (const auto& w : native_.windows) list.push_back(window_info(*w));
        return list;
    });
}

std::vector<commands::MonitorInfo> Shell::Native::Desktop::monitors() {
    return native_.on_ui([] {
        std::vector<commands::MonitorInfo> list;
        GdkDisplay* display = gdk_display_get_default();
        for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
            list.push_back(monitor_info(gdk_display_get_monitor(display, i), i));
        }
        return list;
    });
}

// The pointer position in logical units, scaled by the monitor under it; the scale is 1 when no
// monitor is found at that point.
commands::Position Shell::Native::Desktop::cursor_position() {
    return native_.on_ui([] {
        GdkDisplay* display = gdk_display_get_default();
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
        const int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
        return commands::Position{x * scale, y * scale};
    });
}

// Returns false only when no window has the label. A fixed-size window is left as it is but still
// reports true.
bool Shell::Native::Desktop::toggle_maximize(std::string_view label) {
    return native_.on_ui([this, label] {
        auto* w = native_.find(label);
        if (!w) return false;
        auto* window = GTK_WINDOW(w->window);
        // A window that cannot be resized is neither maximized nor restored.
        if (!gtk_window_get_resizable(window)) return true;
        if (gtk_window_is_maximized(window)) {
            gtk_window_unmaximize(window);
        } else {
            gtk_window_maximize(window);
        }
        return true;
    });
}

// In debug builds this enables developer extras and shows the inspector, or closes it when it
// already has a view.
std::optional<std::string> Shell::Native::Desktop::toggle_devtools(std::string_view label) {
#ifdef NDEBUG
    (void)label;
    // A venue's build offers no way into the page's internals.
    return std::string("the developer tools are not part of this build");
#else
    return native_.on_ui([this, label]() -> std::optional<std::string> {
        auto* w = native_.find(label);
        if (!w) return "window not found: " + std::string(label);
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(w->view), TRUE);
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(w->view);
        if (webkit_web_inspector_get_web_view(inspector)) {
            webkit_web_inspector_close(inspector);
        } else {
            webkit_web_inspector_show(inspector);
        }
        return std::nullopt;
    });
#endif
}

// Maps a fixed set of names to glib's user directories. "executable" gives the folder that holds
// the running binary, read through /proc/self/exe. Unknown names, or a special directory that is
// not set, give nullopt.
std::optional<std::string> Shell::Native::Desktop::directory(std::string_view name) {
    const char* path = nullptr;
    constexpr std::pair<std::string_view, GUserDirectory> special[] = {
        {"desktop", G_USER_DIRECTORY_DESKTOP},     {"documents", G_USER_DIRECTORY_DOCUMENTS},
        {"downloads", G_USER_DIRECTORY_DOWNLOAD},  {"music", G_USER_DIRECTORY_MUSIC},
        {"pictures", G_USER_DIRECTORY_PICTURES},   {"public", G_USER_DIRECTORY_PUBLIC_SHARE},
        {"templates", G_USER_DIRECTORY_TEMPLATES}, {"videos", G_USER_DIRECTORY_VIDEOS}};
    for (const auto& [special_name, kind] : special) {
        if (special_name == name) path = g_get_user_special_dir(kind);
    }
    if (name == "home") path = g_get_home_dir();
    if (name == "data") path = g_get_user_data_dir();
    if (name == "config") path = g_get_user_config_dir();
    if (name == "cache") path = g_get_user_cache_dir();
    if (name == "temp") path = g_get_tmp_dir();
    if (name == "executable") {
        GString_ exe(g_file_read_link("/proc/self/exe", nullptr));
        if (!exe) return std::nullopt;
        GString_ folder(g_path_get_dirname(exe.get()));
        return std::string(folder.get());
    }
    if (!path) return std::nullopt;
    return std::string(path);
}

// Decodes any format the pixbuf loaders know into tightly packed RGBA. A 3×2 image gives 24 bytes
// even when the pixbuf pads its rows, because only width × 4 bytes of each row are copied.
std::variant<commands::Image, std::string> Shell::Native::Desktop::decode_image(
    std::span<const std::uint8_t> bytes) {
    GRef<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    GError* error = nullptr;
    if (!gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error) ||
        !gdk_pixbuf_loader_close(loader.get(), &error)) {
        std::string message = error ? error->message : "the image could not be read";
        g_clear_error(&error);
        // Closing after a failed write ends the loader's state; that error is ignored.
        gdk_pixbuf_loader_close(loader.get(), nullptr);
        return message;
    }
    // The loader keeps this pixbuf; only the alpha copy below is owned here.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf) return std::string("the image could not be read");
    // Adds an alpha channel when missing, so every image has four channels per pixel before
    // copying.
    GRef<GdkPixbuf> rgba(gdk_pixbuf_add_alpha(pixbuf, FALSE, 0, 0, 0));
    commands::Image image;
    image.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba.get()));
    image.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba.get()));
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guchar* pixels = gdk_pixbuf_read_pixels(rgba.get());
    image.rgba.reserve(std::size_t(image.width) * image.height * 4);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const guchar* row = pixels + std::size_t(y) * stride;
        image.rgba.insert(image.rgba.end(), row, row + std::size_t(image.width) * 4);
    }
    return image;
}

// Calls a registered page callback with a JSON argument on the UI thread, without waiting for it.
// Nothing happens when the window is gone or the page has no ShellInternals. For example, callback
// 3 with {"a":1} runs window.ShellInternals.runCallback(3, {"a":1});.
void Shell::Native::Desktop::run_page_callback(std::string_view label, std::uint32_t callback,
                                               std::string json) {
    native_.dispatch([this, label = std::string(label), callback, json = std::move(json)] {
        auto* w = native_.find(label);
        if (!w) return;
        // The value is JSON, which is also a script expression.
        const std::string script = "window.ShellInternals && window.ShellInternals.runCallback(" +
                                   std::to_string(callback) + ", " + json + ");";
        webkit_web_view_evaluate_javascript(w->view, script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
}

// Shows a context menu over the labelled window's view and blocks until it closes. The result is
// the chosen rid, nullopt when dismissed, or an error text. A given position is in device pixels
// and is divided by the view's scale; without one the menu opens at the pointer.
std::variant<std::optional<std::uint32_t>, std::string> Shell::Native::Desktop::popup_menu(
    std::string_view label, const commands::MenuEntry& menu, std::optional<commands::Position> at) {
    // Shared by the waiting task thread and the menu's signals, which may outlive the wait.
    struct Shown {
        std::optional<std::uint32_t> chosen;
        bool answered = false;  // touched on the UI thread only
        std::promise<std::variant<std::optional<std::uint32_t>, std::string>> done;

        // The first call wins, and later calls do nothing; this keeps the promise from being set
        // twice when an error and a deactivate both answer.
        void answer(std::variant<std::optional<std::uint32_t>, std::string> value) {
            if (answered) return;
            answered = true;
            done.set_value(std::move(value));
        }
    };
    using Held = std::shared_ptr<Shown>;
    auto shown = std::make_shared<Shown>();
    auto answer = shown->done.get_future();
    // shown is captured by value, which keeps it alive for the task. menu is captured by
    // reference, which holds because this frame waits on answer.
    native_.dispatch([this, label = std::string(label), &menu, at, shown] {
        auto* w = native_.find(label);
        if (!w) return shown->answer("window not found: " + label);
        GtkWidget* widget = menu_widget(menu, &shown->chosen);
        // The chosen entries write into `shown`, so it lives as long as the menu.
        g_object_set_data_full(G_OBJECT(widget), "shown", new Held(shown),
                               [](gpointer p) { delete static_cast<Held*>(p); });
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w->view));
        GdkRectangle rect{0, 0, 1, 1};
        GdkDevice* pointer =
            gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
        if (at) {
            const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w->view));
            // Device pixels to logical: at scale 2, x = 300 becomes 150.
            rect.x = at->x / scale;
            rect.y = at->y / scale;
        } else if (gdk_window) {
            gdk_window_get_device_position(gdk_window, pointer, &rect.x, &rect.y, nullptr);
        }
        // The page asks from a script, not from an input event: the menu takes the pointer as if
        // it had been pressed now.
        std::unique_ptr<GdkEvent, decltype(&gdk_event_free)> trigger(
            gdk_event_new(GDK_BUTTON_PRESS), gdk_event_free);
        // gdk_event_free drops the event's reference to its window, so a reference is added here.
        trigger->button.window = gdk_window ? GDK_WINDOW(g_object_ref(gdk_window)) : nullptr;
        trigger->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(trigger.get(), pointer);
        // The chosen item's "activate" comes after "deactivate": answer when both have run.
        g_signal_connect(
            widget, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                // The flag on the menu makes the close handling run once per menu.
                if (g_object_get_data(G_OBJECT(shell), "closing")) return;
                g_object_set_data(G_OBJECT(shell), "closing", GINT_TO_POINTER(1));
                // Keeps the menu alive until the low-priority idle, which runs after the chosen
                // item's activate has written chosen. The idle then answers, destroys the menu and
                // drops this reference.
                g_object_ref_sink(shell);
                g_idle_add_full(
                    G_PRIORITY_LOW,
                    +[](gpointer m) -> gboolean {
                        auto* held = static_cast<Held*>(g_object_get_data(G_OBJECT(m), "shown"));
                        if (held) (*held)->answer((*held)->chosen);
                        gtk_widget_destroy(GTK_WIDGET(m));
                        g_object_unref(m);
                        return G_SOURCE_REMOVE;
                    },
                    shell, nullptr);
            }),
            nullptr);
        gtk_menu_popup_at_rect(GTK_MENU(widget), gdk_window, &rect, GDK_GRAVITY_NORTH_WEST,
                               GDK_GRAVITY_NORTH_WEST, trigger.get());
        // A menu that could not be shown stays hidden, so the waiting thread gets an error here
        // instead of a deactivate.
        if (!gtk_widget_get_visible(widget)) {
            shown->answer(std::string("the menu could not be shown"));
            gtk_widget_destroy(widget);
        }
    });
    return answer.get();
}

std::string user_data_directory() { return g_get_user_data_dir(); }

Shell::Shell() : native_(std::make_unique<Native>()) {}

Shell::~Shell() = default;

// Must be called on the thread that will run gtk_main, because it records that thread as the UI
// thread. It fails without a display or with a WebKitGTK older than 2.40. Otherwise it creates the
// web context with storage under data_directory and registers the scheme.
std::optional<Error> Shell::start(ShellOptions options) {
    native_->ui_thread = std::this_thread::get_id();
    native_->options = std::move(options);
    if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};
    if (auto unsupported = gtk::unsupported_runtime()) return Error{*unsupported};

    // Created only after the runtime check, so the scheme and the security settings below apply to
    // this context.
    native_->context = gtk::new_web_context(native_->options.data_directory);
    webkit_web_context_register_uri_scheme(native_->context, native_->options.scheme.c_str(),
                                           &Native::on_scheme_request, native_.get(), nullptr);
    // Secure and CORS-enabled, so the page may reach a local service over fetch and WebSocket.
    auto* security = webkit_web_context_get_security_manager(native_->context);
    webkit_security_manager_register_uri_scheme_as_secure(security,
                                                          native_->options.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                                native_->options.scheme.c_str());
    return std::nullopt;
}

// Attaching replays the calls queued so far, in order, before returning.
void Shell::set_call_handler(CallHandler handler) { native_->calls.attach(std::move(handler)); }

// Builds one window: a content manager with the start scripts and the bridge handler, a view on
// the shared context, the spec's settings applied, signals connected, and the URL loaded. The
// Window joins windows only on success.
std::optional<Error> Shell::open_window(const WindowSpec& spec) {
    auto window = std::make_unique<Native::Window>();
    window->native = native_.get();
    window->label = spec.label;

    GRef<WebKitUserContentManager> content(webkit_user_content_manager_new());
    const std::string pattern = native_->options.allowed_origin + "/*";
    const gchar* allow_list[] = {pattern.c_str(), nullptr};
    for (const auto& source : native_->options.start_scripts) {
        WebKitUserScript* script = webkit_user_script_new(
            source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
        webkit_user_content_manager_add_script(content.get(), script);
        webkit_user_script_unref(script);
    }
    const std::string handler(kBridgeHandlerName);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content.get(), handler.c_str(), nullptr)) {
        return Error{"the page bridge could not be registered"};
    }
    // The detailed signal name means only messages for this handler's name reach on_message.
    g_signal_connect(content.get(), ("script-message-with-reply-received::" + handler).c_str(),
                     G_CALLBACK(&Native::on_message), window.get());

    window->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* gtk_window = GTK_WINDOW(window->window);
    // Decided before the view exists, because the policy has to be in the settings the view is
    // built with.
    window->acceleration = display_acceleration(window->window);
    WebKitSettings* settings = webkit_settings_new();
    // Only off changes the settings; engine_default leaves WebKit's own policy in place.
    if (window->acceleration == Acceleration::off) {
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    window->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                                native_->context, "user-content-manager",
                                                content.get(), "settings", settings, nullptr));
    g_object_unref(settings);
    if (!window->view) {
        gtk_widget_destroy(window->window);
        return Error{"the web view could not be created"};
    }

    gtk_window_set_title(gtk_window, spec.title.c_str());
    gtk_window_set_default_size(gtk_window, static_cast<gint>(spec.width),
                                static_cast<gint>(spec.height));
    if (spec.center) {
        gtk_window_set_position(gtk_window, GTK_WIN_POS_CENTER);
    } else if (spec.x && spec.y) {
        gtk_window_move(gtk_window, static_cast<gint>(*spec.x), static_cast<gint>(*spec.y));
    }
    gtk_window_set_resizable(gtk_window, spec.resizable);
    gtk_window_set_decorated(gtk_window, spec.decorations);
    gtk_window_set_keep_above(gtk_window, spec.always_on_top);
    if (spec.maximized) gtk_window_maximize(gtk_window);
    if (spec.fullscreen) gtk_window_fullscreen(gtk_window);
    // The row stride is width × 4, so the icon is read as packed 8-bit RGBA rows.
    if (!spec.icon.rgba.empty()) {
        // The pixels stay where the program holds them.
        GRef<GdkPixbuf> icon(gdk_pixbuf_new_from_data(
            spec.icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(spec.icon.width),
            static_cast<int>(spec.icon.height), static_cast<int>(spec.icon.width * 4), nullptr,
            nullptr));
        gtk_window_set_icon(gtk_window, icon.get());
    }
    gtk_container_add(GTK_CONTAINER(window->window), GTK_WIDGET(window->view));

    g_signal_connect(window->view, "load-changed", G_CALLBACK(&Native::on_load_changed),
                     window.get());
    g_signal_connect(window->view, "close", G_CALLBACK(&Native::on_view_close), window.get());
    g_signal_connect(window->window, "delete-event", G_CALLBACK(&Native::on_delete), window.get());
    g_signal_connect(window->window, "destroy", G_CALLBACK(&Native::on_window_destroy),
                     window.get());

    // Loading starts whether or not the window is shown, so a hidden window's page still loads.
    webkit_web_view_load_uri(window->view, spec.url.c_str());
    if (spec.visible) gtk_widget_show_all(window->window);
    // Moving the unique_ptr keeps the Window's address, so the pointers given to the signals stay
    // valid.
    native_->windows.push_back(std::move(window));
    return std::nullopt;
}

// Blocks in gtk_main until the last window is destroyed.
void Shell::run() { gtk_main(); }

void Shell::dispatch(std::function<void()> task) { native_->dispatch(std::move(task)); }

commands::DialogLayer& Shell::dialogs() { return native_->dialogs; }

commands::LinkOpener& Shell::opener() { return native_->opener; }

commands::DesktopLayer& Shell::desktop() { return native_->desktop; }

void Shell::set_page_started_handler(std::function<void(const std::string&)> handler) {
    native_->page_started = std::move(handler);
}

std::string Shell::platform_version() const {
    return "GTK " + std::to_string(gtk_get_major_version()) + "." +
           std::to_string(gtk_get_minor_version()) + "." + std::to_string(gtk_get_micro_version()) +
           ", WebKitGTK " + std::to_string(webkit_get_major_version()) + "." +
           std::to_string(webkit_get_minor_version()) + "." +
           std::to_string(webkit_get_micro_version());
}

// Returns an empty string for an unknown label.
std::string Shell::acceleration(std::string_view label) const {
    const auto* window = native_->find(label);
    if (!window) return "";
    return window->acceleration == Acceleration::off ? "off" : "default";
}

// Dropped without notice when no window has the label.
void Shell::on_page_loaded(std::string_view label, std::function<void()> callback) {
    if (auto* window = native_->find(label)) window->on_loaded.push_back(std::move(callback));
}

// Runs async_body as the body of an async function in the page. done receives true and the result
// as JSON text, or "null" when no JSON comes back. On failure it receives false and the error
// message. An unknown window answers at once, before any script runs.
void Shell::evaluate(std::string_view label, std::string async_body,
                     std::function<void(bool ok, std::string json)> done) {
    auto* window = native_->find(label);
    if (!window) {
        done(false, "\"no such window\"");
        return;
    }
    using Done = std::function<void(bool, std::string)>;
    auto owned = std::make_unique<Done>(std::move(done));
    webkit_web_view_call_async_javascript_function(
        window->view, async_body.c_str(), static_cast<gssize>(async_body.size()), nullptr, nullptr,
        nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            GError* error = nullptr;
            GRef<JSCValue> value(webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, &error));
            if (!value) {
                std::string message = error ? error->message : "evaluation failed";
                if (error) g_error_free(error);
                (*done)(false, message);
                return;
            }
            GString_ json(jsc_value_to_json(value.get(), 0));
            (*done)(true, json ? json.get() : "null");
        },
        owned.release());
}

void Shell::close_window(std::string_view label) {
    // As the window's close button does.
    if (auto* window = native_->find(label)) gtk_window_close(GTK_WINDOW(window->window));
}

// Values are in logical units as GTK reports them, not scaled. has_size_limits is true when either
// dimension has a size request other than -1, which means unset.
std::optional<Shell::Geometry> Shell::geometry(std::string_view label) const {
    const auto* window = native_->find(label);
    if (!window) return std::nullopt;
    auto* gtk_window = GTK_WINDOW(window->window);
    Geometry g;
    gtk_window_get_position(gtk_window, &g.x, &g.y);
    gtk_window_get_size(gtk_window, &g.width, &g.height);
    g.title = gtk_window_get_title(gtk_window);
    g.resizable = gtk_window_get_resizable(gtk_window);
    g.maximized = gtk_window_is_maximized(gtk_window);
    gint request_width = 0, request_height = 0;
    gtk_widget_get_size_request(window->window, &request_width, &request_height);
    g.has_size_limits = request_width != -1 || request_height != -1;
    if (GdkPixbuf* icon = gtk_window_get_icon(gtk_window)) {
        g.has_icon = true;
        g.icon_width = gdk_pixbuf_get_width(icon);
    }
    return g;
}

// Snapshots the visible part of the view and counts its distinct 32-bit pixel values. An unknown
// window or a failed snapshot gives 0. Rows are read through the stride, so row padding is never
// counted.
void Shell::count_painted_colours(std::string_view label, std::function<void(int)> done) {
    auto* window = native_->find(label);
    if (!window) {
        done(0);
        return;
    }
    using Done = std::function<void(int)>;
    auto owned = std::make_unique<Done>(std::move(done));
    webkit_web_view_get_snapshot(
        window->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Done> done(static_cast<Done*>(data));
            cairo_surface_t* surface =
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
            if (!surface) {
                (*done)(0);
                return;
            }
            // Flushes pending drawing before the pixel data is read directly.
            cairo_surface_flush(surface);
            const int width = cairo_image_surface_get_width(surface);
            const int height = cairo_image_surface_get_height(surface);
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* pixels = cairo_image_surface_get_data(surface);
            std::set<std::uint32_t> colours;
            for (int y = 0; pixels && y < height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
                colours.insert(row, row + width);
            }
            cairo_surface_destroy(surface);
            (*done)(static_cast<int>(colours.size()));
        },
        owned.release());
}

}  // namespace lunavera::platform
