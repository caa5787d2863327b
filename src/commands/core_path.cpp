// path: pure path arithmetic on this system's paths, and the user's folders.
//   basename {path, ext?} → the last component, without `ext` when it ends with it
//   dirname {path} → the path without its last component
//   extname {path} → the last component's extension, without the dot
//   is_absolute {path} → boolean
//   join {paths: [..]} → the parts joined and normalised
//   normalize {path} → "." and ".." components and repeated separators removed
//   resolve {paths: [..]} → an absolute path: from the current folder, a later absolute part
//                           starts again
//   resolve_directory {directory, path?} → a named folder (see below), with `path` inside it
#include <boost/json/array.hpp>
#include <filesystem>

#include "core_services.hpp"
#include "path_text.hpp"
#include "service.hpp"

namespace lunavera::commands {

namespace {

namespace fs = std::filesystem;
using boost::json::value;

// A path without its trailing separators ("/" stays "/").
fs::path trimmed(std::string text) {
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(text);
}

std::vector<std::string> parts(const Call& call) {
    const auto& list = call.value("paths");
    if (!list.is_array()) call.fail_type("paths", list, "a sequence");
    std::vector<std::string> out;
    for (const auto& part : list.get_array()) {
        if (!part.is_string()) call.fail_type("paths", part, "a string");
        out.emplace_back(part.get_string());
    }
    return out;
}

std::string normal(const fs::path& path) {
    const auto text = path.lexically_normal().string();
    return text.empty() ? "." : text;
}

// Folders of the application: the user's folder of that kind joined with the identifier.
struct NamedFolder {
    std::string_view name;
    std::string_view base;
    bool per_application;
};
constexpr NamedFolder named_folders[] = {
    {"home", "home", false},           {"data", "data", false},
    {"localData", "data", false},      {"config", "config", false},
    {"cache", "cache", false},         {"temp", "temp", false},
    {"desktop", "desktop", false},     {"documents", "documents", false},
    {"downloads", "downloads", false}, {"music", "music", false},
    {"pictures", "pictures", false},   {"public", "public", false},
    {"templates", "templates", false}, {"videos", "videos", false},
    {"resource", "executable", false}, {"appData", "data", true},
    {"appLocalData", "data", true},    {"appConfig", "config", true},
    {"appCache", "cache", true},
};

value resolve_directory(const Call& call, DesktopLayer& desktop, const std::string& identifier) {
    const auto name = call.text("directory");
    const NamedFolder* folder = nullptr;
    for (const auto& f : named_folders) {
        if (f.name == name) folder = &f;
    }
    if (!folder) throw CommandFailure("unknown folder name: " + name);
    auto base = desktop.directory(folder->base);
    if (!base) throw CommandFailure("this system has no " + name + " folder");
    fs::path path(*base);
    if (folder->per_application) path /= identifier;
    if (auto inside = call.optional_text("path")) {
        if (fs::path(*inside).is_absolute() || has_parent_component(*inside)) {
            throw CommandFailure("the path must stay inside the folder: " + *inside);
        }
        path /= *inside;
    }
    return value(normal(path));
}

}  // namespace

std::unique_ptr<Plugin> make_path_service(const CoreParts& parts_of_core) {
    DesktopLayer& desktop = *parts_of_core.desktop;
    const std::string identifier = parts_of_core.identity.identifier;
    CommandTable table;
    table["basename"] = [](const Call& call) -> value {
        const auto path = trimmed(call.text("path"));
        std::string name = path.filename().string();
        if (name.empty() || name == "/") throw CommandFailure("the path has no last component");
        if (const auto ext = call.optional_text("ext");
            ext && name.size() > ext->size() && name.ends_with(*ext)) {
            name.resize(name.size() - ext->size());
        }
        return value(name);
    };
    table["dirname"] = [](const Call& call) -> value {
        const auto path = trimmed(call.text("path"));
        if (!path.has_relative_path()) throw CommandFailure("the path has no parent");
        const auto parent = path.parent_path().string();
        return value(parent.empty() ? "." : parent);
    };
    table["extname"] = [](const Call& call) -> value {
        const auto extension = trimmed(call.text("path")).extension().string();
        if (extension.size() < 2) throw CommandFailure("the path has no extension");
        return value(extension.substr(1));
    };
    table["is_absolute"] = [](const Call& call) -> value {
        return value(fs::path(call.text("path")).is_absolute());
    };
    table["join"] = [](const Call& call) -> value {
        std::string joined;
        for (const auto& part : parts(call)) {
            if (part.empty()) continue;
            if (!joined.empty()) joined += '/';
            joined += part;
        }
        return value(normal(joined));
    };
    table["normalize"] = [](const Call& call) -> value { return value(normal(call.text("path"))); };
    table["resolve"] = [](const Call& call) -> value {
        fs::path path = fs::current_path();
        for (const auto& part : parts(call)) path /= part;
        return value(trimmed(normal(path)).string());
    };
    table["resolve_directory"] = [&desktop, identifier](const Call& call) {
        return resolve_directory(call, desktop, identifier);
    };
    return std::make_unique<ServicePlugin>("path", std::move(table));
}

}  // namespace lunavera::commands
