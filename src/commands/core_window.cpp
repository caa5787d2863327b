// window: queries about the program's windows, and the one action of toggling maximized.
// Every command takes an optional `label` (default: the calling window). Positions and sizes
// are physical pixels: {x, y} and {width, height}.
//   title → text; theme → "light" or "dark"; scale_factor → number
//   inner_position, outer_position → {x, y}; inner_size, outer_size → {width, height}
//   is_focused, is_maximized, is_minimized, is_fullscreen, is_visible, is_resizable,
//   is_decorated, is_always_on_top, is_enabled, is_closable, is_maximizable,
//   is_minimizable → boolean
//   get_all_windows → [label]
//   current_monitor, primary_monitor, monitor_from_point {x, y} → monitor or null;
//   available_monitors → [monitor]; a monitor is
//     {name, position, size, workArea: {position, size}, scaleFactor}
//   cursor_position → {x, y}
//   activity_name, scene_identifier → null (they exist on mobile systems only)
//   internal_toggle_maximize → null; a window that cannot be resized stays as it is
//
// webview: the web view of each window (one per window, with the window's label).
//   get_all_webviews → [{label, windowLabel}]
//   webview_position → {x, y} inside its window; webview_size → {width, height}
//   internal_toggle_devtools → null, or an error where this build has no developer tools
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "core_services.hpp"
#include "service.hpp"

namespace lunavera::commands {

namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;

value position_json(Position p) { return object{{"x", p.x}, {"y", p.y}}; }
value size_json(Extent e) { return object{{"width", e.width}, {"height", e.height}}; }

value monitor_json(const std::optional<MonitorInfo>& m) {
    if (!m) return value();
    return object{{"name", m->name},
                  {"position", position_json(m->position)},
                  {"size", size_json(m->size)},
                  {"workArea", object{{"position", position_json(m->work_position)},
                                      {"size", size_json(m->work_size)}}},
                  {"scaleFactor", m->scale_factor}};
}

WindowInfo find_window(DesktopLayer& desktop, const std::string& label) {
    for (auto& window : desktop.windows()) {
        if (window.label == label) return window;
    }
    throw CommandFailure("window not found: " + label);
}

using WindowQuery = value (*)(const WindowInfo&);

void add_window_queries(CommandTable& table, DesktopLayer& desktop) {
    const std::pair<const char*, WindowQuery> queries[] = {
        {"title", [](const WindowInfo& w) { return value(w.title); }},
        {"theme", [](const WindowInfo& w) { return value(w.dark ? "dark" : "light"); }},
        {"scale_factor", [](const WindowInfo& w) { return value(w.scale_factor); }},
        {"inner_position", [](const WindowInfo& w) { return position_json(w.inner_position); }},
        {"outer_position", [](const WindowInfo& w) { return position_json(w.outer_position); }},
        {"inner_size", [](const WindowInfo& w) { return size_json(w.inner_size); }},
        {"outer_size", [](const WindowInfo& w) { return size_json(w.outer_size); }},
        {"is_focused", [](const WindowInfo& w) { return value(w.focused); }},
        {"is_maximized", [](const WindowInfo& w) { return value(w.maximized); }},
        {"is_minimized", [](const WindowInfo& w) { return value(w.minimized); }},
        {"is_fullscreen", [](const WindowInfo& w) { return value(w.fullscreen); }},
        {"is_visible", [](const WindowInfo& w) { return value(w.visible); }},
        {"is_resizable", [](const WindowInfo& w) { return value(w.resizable); }},
        {"is_maximizable", [](const WindowInfo& w) { return value(w.resizable); }},
        {"is_minimizable", [](const WindowInfo&) { return value(true); }},
        {"is_decorated", [](const WindowInfo& w) { return value(w.decorated); }},
        {"is_always_on_top", [](const WindowInfo& w) { return value(w.always_on_top); }},
        {"is_enabled", [](const WindowInfo& w) { return value(w.enabled); }},
        {"is_closable", [](const WindowInfo& w) { return value(w.closable); }},
        {"current_monitor", [](const WindowInfo& w) { return monitor_json(w.monitor); }},
        {"activity_name", [](const WindowInfo&) { return value(); }},
        {"scene_identifier", [](const WindowInfo&) { return value(); }},
    };
    for (const auto& [name, query] : queries) {
        table[name] = [&desktop, query](const Call& call) {
            return query(find_window(desktop, call.window_label()));
        };
    }
}

bool contains(const MonitorInfo& m, double x, double y) {
    return x >= m.position.x && y >= m.position.y && x < m.position.x + m.size.width &&
           y < m.position.y + m.size.height;
}

}  // namespace

std::unique_ptr<Plugin> make_window_service(const CoreParts& parts) {
    DesktopLayer& desktop = *parts.desktop;
    CommandTable table;
    add_window_queries(table, desktop);
    table["get_all_windows"] = [&desktop](const Call&) -> value {
        array labels;
        for (const auto& w : desktop.windows()) labels.emplace_back(w.label);
        return labels;
    };
    table["available_monitors"] = [&desktop](const Call&) -> value {
        array list;
        for (const auto& m : desktop.monitors()) list.push_back(monitor_json(m));
        return list;
    };
    table["primary_monitor"] = [&desktop](const Call&) -> value {
        for (const auto& m : desktop.monitors()) {
            if (m.primary) return monitor_json(m);
        }
        return value();
    };
    table["monitor_from_point"] = [&desktop](const Call& call) -> value {
        const double x = call.number("x");
        const double y = call.number("y");
        for (const auto& m : desktop.monitors()) {
            if (contains(m, x, y)) return monitor_json(m);
        }
        return value();
    };
    table["cursor_position"] = [&desktop](const Call&) {
        return position_json(desktop.cursor_position());
    };
    table["internal_toggle_maximize"] = [&desktop](const Call& call) -> value {
        const auto label = call.window_label();
        if (!desktop.toggle_maximize(label)) throw CommandFailure("window not found: " + label);
        return value();
    };
    return std::make_unique<ServicePlugin>("window", std::move(table));
}

std::unique_ptr<Plugin> make_webview_service(const CoreParts& parts) {
    DesktopLayer& desktop = *parts.desktop;
    CommandTable table;
    table["get_all_webviews"] = [&desktop](const Call&) -> value {
        array list;
        for (const auto& w : desktop.windows()) {
            list.push_back(object{{"label", w.label}, {"windowLabel", w.label}});
        }
        return list;
    };
    table["webview_position"] = [&desktop](const Call& call) {
        return position_json(find_window(desktop, call.window_label()).webview_position);
    };
    table["webview_size"] = [&desktop](const Call& call) {
        return size_json(find_window(desktop, call.window_label()).webview_size);
    };
    table["internal_toggle_devtools"] = [&desktop](const Call& call) -> value {
        if (auto error = desktop.toggle_devtools(call.window_label())) throw CommandFailure(*error);
        return value();
    };
    return std::make_unique<ServicePlugin>("webview", std::move(table));
}

}  // namespace lunavera::commands
