// GTK 3 + WebKitGTK 4.1 back end of the platform layer.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "platform/call_queue.hpp"
#include "platform/gtk/compat.hpp"
#include "platform/shell.hpp"
#include "platform/start_scripts.hpp"

namespace lunavera::platform {

namespace {

template <typename T>
struct GFreeDeleter {
    void operator()(T* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter<gchar>>;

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

std::string string_property(JSCValue* object, const char* name) {
    GRef<JSCValue> value(jsc_value_object_get_property(object, name));
    if (!value || !jsc_value_is_string(value.get())) return {};
    GString_ text(jsc_value_to_string(value.get()));
    return text ? std::string(text.get()) : std::string();
}

std::vector<std::uint8_t> base64_bytes(const std::string& text) {
    gsize length = 0;
    std::unique_ptr<guchar, GFreeDeleter<guchar>> data(g_base64_decode(text.c_str(), &length));
    return std::vector<std::uint8_t>(data.get(), data.get() + length);
}

}  // namespace

struct Shell::Native {
    struct ReplyState;

    struct Window {
        Native* native = nullptr;
        std::string label;
        GtkWidget* window = nullptr;
        WebKitWebView* view = nullptr;
        std::vector<std::function<void()>> on_loaded;
        // Replies of refused calls, held so that the page gets no answer; released with the page.
        std::vector<std::shared_ptr<ReplyState>> unanswered;
    };

    // Holds the page's reply handle until the call is answered; released on the UI thread.
    struct ReplyState {
        Native* native = nullptr;
        WebKitScriptMessageReply* reply = nullptr;
        JSCValue* message = nullptr;
        std::atomic<bool> answered{false};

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

    class Dialogs : public commands::DialogLayer {
      public:
        explicit Dialogs(Native& native) : native_(native) {}
        std::optional<std::string> save_file(const commands::SaveDialogRequest& request) override;

      private:
        Native& native_;
    };

    class Opener : public commands::LinkOpener {
      public:
        explicit Opener(Native& native) : native_(native) {}
        std::optional<std::string> open_url(const std::string& url) override;

      private:
        Native& native_;
    };

    ShellOptions options;
    std::thread::id ui_thread = std::this_thread::get_id();
    WebKitWebContext* context = nullptr;
    std::vector<std::unique_ptr<Window>> windows;
    CallQueue<PageCall> calls;
    Dialogs dialogs{*this};
    Opener opener{*this};

    Window* find(std::string_view label) const {
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [&](const auto& w) { return w->label == label; });
        return it == windows.end() ? nullptr : it->get();
    }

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
                std::unique_ptr<std::function<void()>>{static_cast<std::function<void()>*>(data)};
            });
    }

    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer data);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
    static void on_view_close(WebKitWebView*, gpointer data);
    static void on_window_destroy(GtkWidget*, gpointer data);
};

void Shell::Native::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* native = static_cast<Native*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (origin_of(uri ? uri : "") != native->options.allowed_origin) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown address");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto answer = native->options.scheme_handler(path ? path : "/");

    const auto size = answer.body.size();
    auto body = std::make_unique<std::string>(std::move(answer.body));
    const auto* data_start = body->data();
    GBytes* bytes = g_bytes_new_with_free_func(
        data_start, size,
        [](gpointer p) { std::unique_ptr<std::string>{static_cast<std::string*>(p)}; },
        body.release());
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

gboolean Shell::Native::on_message(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer data) {
    auto* window = static_cast<Window*>(data);
    auto* native = window->native;
    if (!jsc_value_is_object(message)) return FALSE;

    auto state = std::make_shared<ReplyState>();
    state->native = native;
    state->reply = webkit_script_message_reply_ref(reply);
    state->message = JSC_VALUE(g_object_ref(message));

    PageCall call;
    call.window_label = window->label;
    const char* uri = webkit_web_view_get_uri(window->view);
    call.origin = origin_of(uri ? uri : "");
    call.invoke_key = string_property(message, "key");
    call.command = string_property(message, "cmd");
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
    call.answer = [state](bool ok, std::string json) {
        if (state->answered.exchange(true)) return;
        state->native->dispatch([state, ok, json = std::move(json)] {
            const std::string envelope = std::string("{\"ok\":") + (ok ? "true" : "false") +
                                         ",\"value\":" + (json.empty() ? "null" : json) + "}";
            JSCContext* context = jsc_value_get_context(state->message);
            GRef<JSCValue> value(jsc_value_new_string(context, envelope.c_str()));
            webkit_script_message_reply_return_value(state->reply, value.get());
        });
    };
    call.drop = [window, state] {
        state->answered = true;
        window->unanswered.push_back(state);
    };
    native->calls.push(std::move(call));
    return TRUE;
}

void Shell::Native::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* window = static_cast<Window*>(data);
    if (event == WEBKIT_LOAD_STARTED) window->unanswered.clear();
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto callbacks = std::move(window->on_loaded);
    window->on_loaded.clear();
    for (auto& callback : callbacks) callback();
}

void Shell::Native::on_view_close(WebKitWebView*, gpointer data) {
    gtk_widget_destroy(static_cast<Window*>(data)->window);
}

void Shell::Native::on_window_destroy(GtkWidget*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    auto* native = window->native;
    std::erase_if(native->windows, [&](const auto& w) { return w.get() == window; });
    if (native->windows.empty()) gtk_main_quit();
}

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
                gtk_file_filter_add_pattern(file_filter, ("*." + extension).c_str());
            }
            gtk_file_chooser_add_filter(file_chooser, file_filter);
        }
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

std::string user_data_directory() { return g_get_user_data_dir(); }

Shell::Shell() : native_(std::make_unique<Native>()) {}

Shell::~Shell() = default;

std::optional<Error> Shell::start(ShellOptions options) {
    native_->ui_thread = std::this_thread::get_id();
    native_->options = std::move(options);
    if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};
    if (auto unsupported = gtk::unsupported_runtime()) return Error{*unsupported};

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

void Shell::set_call_handler(CallHandler handler) { native_->calls.attach(std::move(handler)); }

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
    g_signal_connect(content.get(), ("script-message-with-reply-received::" + handler).c_str(),
                     G_CALLBACK(&Native::on_message), window.get());

    window->view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", native_->context,
                                     "user-content-manager", content.get(), nullptr));
    if (!window->view) return Error{"the web view could not be created"};

    window->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* gtk_window = GTK_WINDOW(window->window);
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
    g_signal_connect(window->window, "destroy", G_CALLBACK(&Native::on_window_destroy),
                     window.get());

    webkit_web_view_load_uri(window->view, spec.url.c_str());
    if (spec.visible) gtk_widget_show_all(window->window);
    native_->windows.push_back(std::move(window));
    return std::nullopt;
}

void Shell::run() { gtk_main(); }

void Shell::dispatch(std::function<void()> task) { native_->dispatch(std::move(task)); }

commands::DialogLayer& Shell::dialogs() { return native_->dialogs; }

commands::LinkOpener& Shell::opener() { return native_->opener; }

void Shell::on_page_loaded(std::string_view label, std::function<void()> callback) {
    if (auto* window = native_->find(label)) window->on_loaded.push_back(std::move(callback));
}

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
    if (auto* window = native_->find(label)) gtk_widget_destroy(window->window);
}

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
