// Baseline for the desktop benchmarks: a bare GTK window with a WebKitGTK view that loads the
// same interface build from a folder over a custom scheme, and reports its first paint the
// way the program's test build does ("PROBE painted"). It stays open until stdin closes.
//   lunavera_bare_webkit <folder of the interface build>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

// Set once in main from argv[1] before the view loads anything; serve joins request paths onto it.
std::string folder;

// Chosen by extension only. Anything else, such as .png or .json, is reported as text/html.
const char* content_type(const std::string& path) {
    if (path.ends_with(".js")) return "text/javascript";
    if (path.ends_with(".css")) return "text/css";
    if (path.ends_with(".svg")) return "image/svg+xml";
    return "text/html";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    std::string file = folder + path;
    if (!g_file_test(file.c_str(), G_FILE_TEST_IS_REGULAR)) {
        file = folder + "/index.html";
        path = "/index.html";
    }
    gchar* data = nullptr;
    gsize size = 0;
    // GLib reads the whole file into one buffer it allocates.
    g_file_get_contents(file.c_str(), &data, &size, nullptr);
    // The stream takes ownership of the buffer and releases it with g_free when the stream is
    // finalized.
    GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), content_type(path));
    // Drops this function's reference once the stream has been handed to the request.
    g_object_unref(stream);
}

// Completion of the two-frame wait. Any returned value is released, and the probe line prints
// whether or not the script succeeded.
void painted(GObject* view, GAsyncResult* result, gpointer) {
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
        g_object_unref(value);
    }
    std::printf("PROBE painted\n");
    // Flushed at once because a reader on a pipe would otherwise wait for the buffer to fill.
    std::fflush(stdout);
}

void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    // Only the finished load counts; the started, redirected and committed events are ignored.
    if (event != WEBKIT_LOAD_FINISHED) return;
    // The first requestAnimationFrame callback runs before the next paint and the second before
    // the frame after it, so the promise resolves only after at least one frame has painted.
    const char* body = "await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));";
    webkit_web_view_call_async_javascript_function(view, body, -1, nullptr, nullptr, nullptr, nullptr, painted, nullptr);
}

// Reads and discards up to 256 bytes. EOF or a read error quits the main loop and removes the
// watch; otherwise the watch stays.
gboolean input(GIOChannel* channel, GIOCondition, gpointer) {
    gchar buffer[256];
    gsize read = 0;
    const auto status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr);
    if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <interface build folder>\n", argv[0]);
        return 2;
    }
    folder = argv[1];
    gtk_init(nullptr, nullptr);
    WebKitWebContext* context = webkit_web_context_get_default();
    // Registered on the default context before the view is created and before load_uri, so the
    // first request already reaches serve.
    webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(loaded), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    GIOChannel* channel = g_io_channel_unix_new(0);
    // HUP and ERR are watched too, so closing stdin wakes input even when no data arrives.
    g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), input, nullptr);
    // The path here is "/", which serve answers with index.html.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://localhost/");
    gtk_widget_show_all(window);
    // Returns when gtk_main_quit runs, from either the window's destroy signal or stdin closing.
    gtk_main();
    return 0;
}
