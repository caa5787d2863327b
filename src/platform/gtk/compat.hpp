#pragma once
// Differences between WebKitGTK releases, kept out of the shell's logic.

#include <epoxy/gl.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace lunavera::platform::gtk {

// The bridge needs script messages with reply and the scheme needs request bodies: 2.40.
inline std::optional<std::string> unsupported_runtime() {
    const auto major = webkit_get_major_version();
    const auto minor = webkit_get_minor_version();
    if (major > 2 || (major == 2 && minor >= 40)) return std::nullopt;
    return "WebKitGTK " + std::to_string(major) + "." + std::to_string(minor) +
           " is too old; 2.40 or later is needed";
}

// A web context whose storage (local storage, cache) lives in `data_directory`.
inline WebKitWebContext* new_web_context(const std::string& data_directory) {
    const std::string cache_directory = data_directory + "/cache";
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", data_directory.c_str(),
                                        "base-cache-directory", cache_directory.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    return context;
}

// The OpenGL renderer that the display offers this window, e.g. "llvmpipe (LLVM 15.0.6, 256
// bits)"; nothing when no OpenGL context can be made.
inline std::optional<std::string> opengl_renderer(GdkWindow* window) {
    if (!window) return std::nullopt;
    GError* error = nullptr;
    GdkGLContext* context = gdk_window_create_gl_context(window, &error);
    std::optional<std::string> renderer;
    if (context && gdk_gl_context_realize(context, &error)) {
        gdk_gl_context_make_current(context);
        if (const auto* name = glGetString(GL_RENDERER)) {
            renderer = reinterpret_cast<const char*>(name);
        }
        gdk_gl_context_clear_current();
    }
    g_clear_error(&error);
    if (context) g_object_unref(context);
    return renderer;
}

}  // namespace lunavera::platform::gtk
