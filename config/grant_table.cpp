// The plug-ins' permission data and the program's grants resolved from it.
#include <initializer_list>
#include <stdexcept>

#include "config/command_grants.hpp"

namespace lunavera {

namespace {

using Names = std::initializer_list<std::string_view>;

// Turns a command name into permission-name form by replacing underscores with dashes, e.g.
// write_text_file becomes write-text-file.
std::string dashed(std::string_view command) {
    std::string name(command);
    for (char& c : name) {
        if (c == '_') c = '-';
    }
    return name;
}

// Builds one permission allowing exactly this command, named so that write_text_file is reached as
// allow-write-text-file.
Permission allow_permission(std::string_view command) {
    return {"allow-" + dashed(command), {std::string(command)}, {}, {}};
}

// A manifest whose default set allows each of `commands` through one permission apiece.
PermissionManifest allow_each(Names commands) {
    PermissionManifest manifest;
    for (std::string_view command : commands) {
        manifest.permissions.push_back(allow_permission(command));
        // The default list names every permission in command order, so a manifest's "default"
        // reference grants all its commands.
        manifest.default_permissions.push_back(manifest.permissions.back().identifier);
    }
    return manifest;
}

std::vector<std::string> strings(Names names) { return {names.begin(), names.end()}; }

// Core has no permissions of its own: its default only points at the default of each core module,
// e.g. core:path:default. Those names contain a colon, so the resolver looks them up in their own
// manifests.
PermissionManifest core_manifest() {
    PermissionManifest core;
    for (std::string_view module :
         {"path", "event", "window", "webview", "app", "image", "resources", "menu", "tray"}) {
        core.default_permissions.push_back("core:" + std::string(module) + ":default");
    }
    return core;
}

PermissionManifest fs_manifest() {
    PermissionManifest fs;
    // The default set lists two scope permission names among its commands; they are kept as
    // the data has them, so they become keys that no request carries.
    fs.permissions.push_back(
        {"create-app-specific-dirs", strings({"mkdir", "scope-app-index"}), {}, {}});
    fs.permissions.push_back(
        {"read-app-specific-dirs-recursive",
         strings({"read_dir", "read_file", "read_text_file", "read_text_file_lines",
                  "read_text_file_lines_next", "exists", "scope-app-recursive"}),
         {},
         {}});
    // These two carry no commands and no scope entries; applying them only creates an empty global
    // scope entry for fs.
    fs.permissions.push_back({"deny-webview-data-linux", {}, {}, {}});
    fs.permissions.push_back({"deny-webview-data-windows", {}, {}, {}});
    for (std::string_view command : {"write_text_file", "write", "remove"}) {
        fs.permissions.push_back(allow_permission(command));
    }
    fs.sets.push_back(
        {"deny-default", strings({"deny-webview-data-linux", "deny-webview-data-windows"})});
    // The default reaches the two permissions directly and reaches the denial pair through the
    // deny-default set.
    fs.default_permissions =
        strings({"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"});
    return fs;
}

PermissionManifest opener_manifest() {
    PermissionManifest opener = allow_each({"open_url", "reveal_item_in_dir"});
    // A permission with a scope but no commands: resolving it appends the four url patterns to the
    // opener plug-in's global scopes, which check later returns for opener commands.
    Permission urls{"allow-default-urls", {}, {}, {}};
    for (std::string_view pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
        urls.scope.allow.push_back({"url", std::string(pattern)});
    }
    opener.permissions.push_back(std::move(urls));
    opener.default_permissions.push_back("allow-default-urls");
    return opener;
}

// Keys are manifest names; the part of a reference before its last colon must equal one of them.
std::map<std::string, PermissionManifest, std::less<>> permission_manifests() {
    std::map<std::string, PermissionManifest, std::less<>> m;
    m["core"] = core_manifest();
    m["core:app"] =
        allow_each({"bundle_type", "identifier", "name", "platform_version", "register_listener",
                    "remove_listener", "supports_multiple_windows", "version"});
    m["core:event"] = allow_each({"emit", "emit_to", "listen", "unlisten"});
    m["core:image"] = allow_each({"from_bytes", "from_path", "new", "rgba", "size"});
    m["core:menu"] = allow_each({"append",
                                 "create_default",
                                 "get",
                                 "insert",
                                 "is_checked",
                                 "is_enabled",
                                 "items",
                                 "new",
                                 "popup",
                                 "prepend",
                                 "remove",
                                 "remove_at",
                                 "set_accelerator",
                                 "set_as_app_menu",
                                 "set_as_help_menu_for_nsapp",
                                 "set_as_window_menu",
                                 "set_as_windows_menu_for_nsapp",
                                 "set_checked",
                                 "set_enabled",
                                 "set_icon",
                                 "set_text",
                                 "text"});
    m["core:path"] = allow_each({"basename", "dirname", "extname", "is_absolute", "join",
                                 "normalize", "resolve", "resolve_directory"});
    m["core:resources"] = allow_each({"close"});
    m["core:tray"] =
        allow_each({"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
                    "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
    m["core:webview"] = allow_each(
        {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
    m["core:window"] = allow_each(
        {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
         "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
         "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
         "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
         "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
         "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
         "scale_factor",       "scene_identifier",   "theme",           "title"});
    m["dialog"] = allow_each({"message", "open", "save"});
    m["fs"] = fs_manifest();
    m["opener"] = opener_manifest();
    return m;
}

// The permissions the main window is given, by "manifest:name".
constexpr std::string_view main_window_permissions[] = {
    "core:default",   "dialog:default", "fs:default", "fs:allow-write-text-file",
    "fs:allow-write", "opener:default"};

// Resolves permission references into grants, following defaults and sets across manifests. It
// keeps a reference to the manifest map, which must outlive it.
class Resolver {
  public:
    explicit Resolver(const std::map<std::string, PermissionManifest, std::less<>>& manifests)
        : manifests_(manifests) {}

    void resolve(std::string_view reference, CommandGrants& grants) const {
        // Splits at the last colon: core:default gives manifest core and name default, while
        // core:path:default gives manifest core:path and name default. A reference with no colon,
        // or one naming an unknown manifest, throws std::logic_error.
        const std::size_t colon = reference.rfind(':');
        if (colon == std::string_view::npos) throw std::logic_error("bad permission reference");
        const std::string_view manifest_name = reference.substr(0, colon);
        const std::string_view name = reference.substr(colon + 1);
        const auto manifest = manifests_.find(manifest_name);
        if (manifest == manifests_.end()) throw std::logic_error("unknown permission manifest");
        resolve_in(manifest_name, manifest->second, name, grants);
    }

  private:
    void resolve_in(std::string_view manifest_name, const PermissionManifest& manifest,
                    std::string_view name, CommandGrants& grants) const {
        // The name default always means the manifest's default list. Other names are looked up
        // among the permissions first and then the sets, and an unmatched name throws
        // std::logic_error.
        if (name == "default") {
            for (const std::string& entry : manifest.default_permissions)
                follow(manifest_name, entry, grants);
            return;
        }
        for (const Permission& permission : manifest.permissions) {
            if (permission.identifier == name) return apply(manifest_name, permission, grants);
        }
        for (const PermissionSet& set : manifest.sets) {
            if (set.identifier != name) continue;
            for (const std::string& entry : set.permissions) follow(manifest_name, entry, grants);
            return;
        }
        throw std::logic_error("unknown permission");
    }

    void follow(std::string_view manifest_name, const std::string& entry,
                CommandGrants& grants) const {
        // An entry with a colon is a reference into another manifest, as core's defaults are; a
        // plain name stays in the current manifest, found again by name.
        if (entry.find(':') != std::string::npos) return resolve(entry, grants);
        resolve_in(manifest_name, manifests_.find(manifest_name)->second, entry, grants);
    }

    static void apply(std::string_view manifest_name, const Permission& permission,
                      CommandGrants& grants) {
        // The key prefix drops a leading core: from the manifest name, so title in core:window
        // becomes plugin:window|title and save in dialog becomes plugin:dialog|save.
        std::string_view plugin = manifest_name;
        if (plugin.starts_with("core:")) plugin.remove_prefix(5);
        const std::string prefix = "plugin:" + std::string(plugin) + "|";
        for (const std::string& command : permission.allow_commands)
            add(grants.allowed_commands, prefix + command);
        for (const std::string& command : permission.deny_commands)
            add(grants.denied_commands, prefix + command);
        // Only a permission without commands contributes its scope lists, merged into
        // global_scopes under the plug-in name; the scopes of command permissions are not
        // recorded.
        if (permission.allow_commands.empty() && permission.deny_commands.empty()) {
            ScopeLists& scope = grants.global_scopes[std::string(plugin)];
            scope.allow.insert(scope.allow.end(), permission.scope.allow.begin(),
                               permission.scope.allow.end());
            scope.deny.insert(scope.deny.end(), permission.scope.deny.begin(),
                              permission.scope.deny.end());
        }
    }

    static void add(GrantMap& map, const std::string& key) {
        std::vector<CommandGrant>& list = map[key];
        // A key granted by several permissions keeps a single grant.
        if (!list.empty()) return;
        // The grant is for local pages of the window labelled main, with no webview patterns and
        // no scope id.
        CommandGrant grant;
        grant.windows.emplace_back(std::string(main_window_label_text));
        list.push_back(std::move(grant));
    }

    static constexpr std::string_view main_window_label_text = "main";
    const std::map<std::string, PermissionManifest, std::less<>>& manifests_;
};

}  // namespace

CommandGrants build_command_grants() {
    CommandGrants grants;
    // The manifests are stored first because the resolver holds a reference to them while it fills
    // the other maps.
    grants.permission_manifests = permission_manifests();
    const Resolver resolver(grants.permission_manifests);
    // The six references yield 108 allowed keys: 92 core commands, 3 dialog, 11 fs keys including
    // the two scope names, and 2 opener. No denied keys result.
    for (std::string_view reference : main_window_permissions) resolver.resolve(reference, grants);
    return grants;
}

}  // namespace lunavera
