// dialog: the system's pickers and message boxes, modal to the calling window.
//   save {options: {title?, defaultPath?, filters?, canCreateDirectories?}} → the chosen path or
//     null; the chosen file is admitted into the file-system service's scope
//   open {options: {title?, defaultPath?, filters?, multiple?, directory?, recursive?}} → null, a
//     path, or a list of paths when `multiple`; chosen files are admitted, chosen folders with
//     their entries (everything below them when `recursive`)
//   message {message, title?, kind?: "info" | "warning" | "error",
//            buttons?: "Ok" | "OkCancel" | "YesNo"} → true when Ok or Yes was pressed
// A filter is {name, extensions: ["csv", …]}.
#include "dialog_plugin.hpp"

#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <filesystem>
#include <variant>

#include "arguments.hpp"
#include "service.hpp"
#include "utf8.hpp"

namespace lunavera::commands {

namespace {

using boost::json::value;

// Reads the optional `filters` member into `out`; an absent or null member adds nothing and
// answers no error. Each filter needs a string `name` and an array `extensions` of strings. The
// first member of the wrong kind stops the reading and answers `wrong`'s error for it, so filters
// read before it stay in `out`. A missing `name` or `extensions` is reported as a null value:
// `[{"name":"CSV"}]` gives "invalid type: null, expected a sequence". `wrong` is a parameter so
// that save and open can each name their own command in the error.
template <typename Wrong>
std::optional<ArgumentError> read_filters(const boost::json::object& object,
                                          std::vector<DialogFilter>& out, const Wrong& wrong) {
    if (const value* filters = object.if_contains("filters"); filters && !filters->is_null()) {
        if (!filters->is_array()) return wrong(*filters, "a sequence");
        for (const value& f : filters->get_array()) {
            if (!f.is_object()) return wrong(f, "struct DialogFilter");
            const value* name = f.get_object().if_contains("name");
            const value* extensions = f.get_object().if_contains("extensions");
            if (!name || !name->is_string()) return wrong(name ? *name : value(), "a string");
            if (!extensions || !extensions->is_array()) {
                return wrong(extensions ? *extensions : value(), "a sequence");
            }
            DialogFilter filter{std::string(name->get_string()), {}};
            for (const value& e : extensions->get_array()) {
                if (!e.is_string()) return wrong(e, "a string");
                filter.extensions.emplace_back(e.get_string());
            }
            out.push_back(std::move(filter));
        }
    }
    return std::nullopt;
}

// Reads the picker options; answers the argument error for a member of the wrong kind.
std::variant<SaveDialogRequest, ArgumentError> read_save_options(const value& options,
                                                                 std::string window_label) {
    // Every error here names the command `save` and the argument `options`, whichever member was
    // wrong, as in "invalid args `options` for command `save`: … expected a string".
    auto wrong = [&](const value& v, std::string_view expected) {
        return wrong_type_error("save", "options", v, expected);
    };
    if (!options.is_object()) return wrong(options, "struct SaveDialogOptions");
    SaveDialogRequest request;
    request.window_label = std::move(window_label);
    const auto& object = options.get_object();
    // Copies a string member into `out` and answers null. When the member is present, not null and
    // not a string, it answers that value so the caller can name it in the error. An absent or
    // null member leaves `out` empty.
    auto text = [&](std::string_view key, std::optional<std::string>& out) -> const value* {
        const value* v = object.if_contains(key);
        if (!v || v->is_null()) return nullptr;
        if (!v->is_string()) return v;
        out = std::string(v->get_string());
        return nullptr;
    };
    std::optional<std::string> default_path;
    if (const value* bad = text("title", request.title)) return wrong(*bad, "a string");
    if (const value* bad = text("defaultPath", default_path)) return wrong(*bad, "a string");
    // `defaultPath` is split into the picker's folder and suggested name only after it has passed
    // the type check.
    if (default_path) apply_default_path(*default_path, request);
    if (const value* flag = object.if_contains("canCreateDirectories"); flag && !flag->is_null()) {
        if (!flag->is_bool()) return wrong(*flag, "a boolean");
        request.can_create_directories = flag->get_bool();
    }
    // Filters get the same `wrong`, so a bad filter is reported as a bad `options` argument of
    // `save`.
    if (auto error = read_filters(object, request.filters, wrong)) return std::move(*error);
    return request;
}

// The value that the argument `key` names; the first name when the argument is absent.
template <typename T>
T named(const Call& call, std::string_view key, std::string_view what,
        std::initializer_list<std::pair<std::string_view, T>> names) {
    const auto name = call.optional_text(key);
    if (!name) return names.begin()->second;
    for (const auto& [text, named_value] : names) {
        if (text == *name) return named_value;
    }
    throw CommandFailure("unknown " + std::string(what) + ": " + *name);
}

// `save` works on the raw request and answers through its responder. `open` and `message` are
// handed to `others_`, whose handlers return a value or throw CommandFailure. The handlers in
// `others_` capture `this`, so they call back into this object's members.
class DialogPlugin final : public Plugin {
  public:
    DialogPlugin(DialogLayer& dialogs, std::shared_ptr<FsScope> fs_scope)
        : dialogs_(dialogs),
          fs_scope_(std::move(fs_scope)),
          others_("dialog", {{"open", [this](const Call& call) { return open(call); }},
                             {"message", [this](const Call& call) { return message(call); }}}) {}

    std::string_view name() const override { return "dialog"; }

    // `handle` sends every command except `save` to `others_`, so only these three names should
    // reach it.
    bool knows(std::string_view command) const override {
        return command == "save" || command == "open" || command == "message";
    }

    void handle(std::string_view command, CommandRequest& request,
                const GrantScopes& scopes) override {
        if (command == "save") return save(request);
        others_.handle(command, request, scopes);
    }

  private:
    // The steps run in a fixed order: read `options`, type-check it, show the picker, check the
    // chosen name, then admit it. A failure before the picker rejects without showing one. A
    // cancel resolves to "null" and admits nothing.
    void save(CommandRequest& request) {
        auto options = read_argument("save", "options", request);
        if (auto* error = std::get_if<ArgumentError>(&options)) {
            return request.responder.reject_text(error->text);
        }
        auto picker = read_save_options(std::get<value>(options), request.window_label);
        if (auto* error = std::get_if<ArgumentError>(&picker)) {
            return request.responder.reject_text(error->text);
        }
        const auto chosen = dialogs_.save_file(std::get<SaveDialogRequest>(picker));
        if (!chosen) return request.responder.resolve_json("null");
        // The page could neither read nor write back a name that is not UTF-8.
        if (!is_valid_utf8(*chosen)) {
            return request.responder.reject_text("path is not a valid UTF-8");
        }
        // When the file cannot be admitted, the error text is sent back as the rejection. For a
        // folder that does not exist the tests expect "No such file or directory (os error 2)".
        // The page never receives a path it could not then write.
        if (auto error = fs_scope_->admit_file(*chosen)) {
            return request.responder.reject_text(*error);
        }
        // Serializing the path as a JSON string escapes quotes and keeps non-ASCII names intact in
        // the reply.
        request.responder.resolve_json(boost::json::serialize(boost::json::string(*chosen)));
    }

    // Unlike `save`, errors here are thrown. The `wrong` lambda still names `open` and `options`,
    // so filter errors read the same way as the other option errors.
    value open(const Call& call) {
        const auto& options = call.value("options");
        auto wrong = [&](const value& v, std::string_view expected) {
            return wrong_type_error("open", "options", v, expected);
        };
        if (!options.is_object()) call.fail_type("options", options, "struct OpenDialogOptions");
        const auto& object = options.get_object();
        OpenDialogRequest request;
        request.window_label = call.request().window_label;
        auto flag = [&](std::string_view key) {
            const value* v = object.if_contains(key);
            if (!v || v->is_null()) return false;
            if (!v->is_bool()) call.fail_type("options", *v, "a boolean");
            return v->get_bool();
        };
        auto text = [&](std::string_view key) -> std::optional<std::string> {
            const value* v = object.if_contains(key);
            if (!v || v->is_null()) return std::nullopt;
            if (!v->is_string()) call.fail_type("options", *v, "a string");
            return std::string(v->get_string());
        };
        request.title = text("title");
        // `defaultPath` is passed on as the folder unchanged; it is not split into folder and name
        // as `apply_default_path` does for save.
        request.folder = text("defaultPath");
        request.multiple = flag("multiple");
        request.directory = flag("directory");
        // `recursive` only matters for folders. It decides whether everything below a chosen
        // folder is admitted or just its entries.
        const bool recursive = flag("recursive");
        if (auto error = read_filters(object, request.filters, wrong)) {
            throw CommandFailure(error->text);
        }
        // A null answer from `open_files` is a cancel; it answers null and admits nothing.
        const auto chosen = dialogs_.open_files(request);
        if (!chosen) return value();
        boost::json::array paths;
        // Paths are checked and admitted one at a time. A failure throws part-way, and paths
        // admitted before it stay admitted.
        for (const auto& path : *chosen) {
            if (!is_valid_utf8(path)) throw CommandFailure("path is not a valid UTF-8");
            // In the tests, choosing folder `kasa` without `recursive` allows `kasa/z.csv` but not
            // `kasa/alt/derin.csv`.
            auto error = request.directory ? fs_scope_->admit_folder(path, recursive)
                                           : fs_scope_->admit_file(path);
            if (error) throw CommandFailure(*error);
            paths.emplace_back(path);
        }
        // With `multiple` the answer is always a list, even for one path. Otherwise it is the
        // first path, or null when the picker answered an empty list.
        if (request.multiple) return paths;
        return paths.empty() ? value() : paths.front();
    }

    value message(const Call& call) {
        MessageDialogRequest request;
        request.window_label = call.request().window_label;
        request.message = call.text("message");
        request.title = call.optional_text("title");
        request.kind = named<MessageKind>(call, "kind", "message kind",
                                          {{"info", MessageKind::info},
                                           {"warning", MessageKind::warning},
                                           {"error", MessageKind::error}});
        request.buttons = named<MessageButtons>(call, "buttons", "message buttons",
                                                {{"Ok", MessageButtons::ok},
                                                 {"OkCancel", MessageButtons::ok_cancel},
                                                 {"YesNo", MessageButtons::yes_no}});
        // The answer is true only when Ok or Yes was pressed.
        return value(dialogs_.message(request));
    }

    DialogLayer& dialogs_;
    std::shared_ptr<FsScope> fs_scope_;
    ServicePlugin others_;
};

}  // namespace

// An existing folder becomes the picker's folder with no suggested name. Any other path is split
// into its parent, which becomes the folder, and its last part, which becomes the name.
// "rapor.csv" has no parent, so only the name is set. "/yok/yok/rapor.csv" gives folder "/yok/yok"
// even though that folder does not exist. Because of `ec`, a path whose check fails counts as not
// a folder instead of throwing.
void apply_default_path(const std::string& default_path, SaveDialogRequest& request) {
    const std::filesystem::path path(default_path);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        request.folder = default_path;
        return;
    }
    // A path ending in a separator has no filename, so only the folder is set.
    if (path.has_parent_path()) request.folder = path.parent_path().string();
    if (path.has_filename()) request.file_name = path.filename().string();
}

// `dialogs` is held by reference. `fs_scope` is shared, so the fs plug-in built with the same
// scope sees every admission.
std::unique_ptr<Plugin> make_dialog_plugin(DialogLayer& dialogs,
                                           std::shared_ptr<FsScope> fs_scope) {
    return std::make_unique<DialogPlugin>(dialogs, std::move(fs_scope));
}

}  // namespace lunavera::commands
