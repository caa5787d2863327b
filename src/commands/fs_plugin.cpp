// fs: the file system, inside the permitted scope (what the pickers admitted during this run).
// The text write and `write` take the bytes as the payload and the `path` and `options` headers;
// the others take a JSON object whose `path` is a plain path or a file URL:
//   exists {path} → boolean
//   mkdir {path, options?: {recursive?, mode?}} → null
//   read_dir {path} → [{name, isDirectory, isFile, isSymlink}]
//   read_file {path} → [byte, …]
//   read_text_file {path} → text (bytes that are not UTF-8 read as U+FFFD)
//   read_text_file_lines {path} → a reader's number; read_text_file_lines_next {rid} → the next
//     line without its line end, or null after the last one (the reader is then closed)
#include "fs_plugin.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cerrno>
#include <filesystem>

#include "file_write.hpp"
#include "os_error.hpp"
#include "path_text.hpp"
#include "service.hpp"
#include "utf8.hpp"

namespace lunavera::commands {

namespace {

// The defaults apply when the options header is absent or unreadable: truncate, create when
// missing, and mode 0666 before the process umask.
struct WriteOptions {
    bool append = false;
    bool create = true;
    bool create_new = false;
    mode_t mode = 0666;
    // Set by any numeric baseDir; write_file then refuses the call.
    bool base_dir = false;
};

// A header value made only of visible ASCII, spaces and tabs.
bool is_plain_header_text(std::string_view text) {
    // Tab is the only control character let through; bytes above 0x7E, including DEL and every
    // non-ASCII byte, fail.
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\t' && (b < 0x20 || b > 0x7E)) return false;
    }
    return true;
}

// Options the page sent; nothing when the header is absent, not plain text or not valid options.
std::optional<WriteOptions> read_write_options(const CommandRequest& request) {
    const auto header = request.header("options");
    // Every failure here gives nothing, and write_file then falls back to the defaults. An options
    // header such as "undefined" is therefore ignored rather than refused.
    if (!header || !is_plain_header_text(*header)) return std::nullopt;
    boost::system::error_code ec;
    const boost::json::value json = boost::json::parse(*header, ec);
    if (ec || !json.is_object()) return std::nullopt;
    WriteOptions options;
    const auto& object = json.get_object();
    auto read_flag = [&](std::string_view key, bool& flag) {
        const auto* value = object.if_contains(key);
        // An absent or null flag keeps its default; any other non-boolean value makes the whole
        // options invalid.
        if (!value || value->is_null()) return true;
        if (!value->is_bool()) return false;
        flag = value->get_bool();
        return true;
    };
    if (!read_flag("append", options.append) || !read_flag("create", options.create) ||
        !read_flag("createNew", options.create_new)) {
        return std::nullopt;
    }
    if (const auto* mode = object.if_contains("mode"); mode && !mode->is_null()) {
        // Both integer kinds are accepted, limited to 0 through 07777 (the permission and special
        // bits). For example, 0644 sent as 420 passes, while 4096 or -1 does not.
        if (mode->is_uint64() && mode->get_uint64() <= 07777) {
            options.mode = static_cast<mode_t>(mode->get_uint64());
        } else if (mode->is_int64() && mode->get_int64() >= 0 && mode->get_int64() <= 07777) {
            options.mode = static_cast<mode_t>(mode->get_int64());
        } else {
            return std::nullopt;
        }
    }
    if (const auto* base = object.if_contains("baseDir"); base && !base->is_null()) {
        if (!base->is_number()) return std::nullopt;
        options.base_dir = true;
    }
    return options;
}

// The text's bytes: raw bytes, or a JSON array of byte values.
std::optional<std::vector<std::uint8_t>> body_bytes(const CommandRequest& request) {
    // A raw body is used as sent. A JSON body must be an array of integers from 0 to 255, so
    // [72,105] gives two bytes, and [256] or [1.5] gives nothing.
    if (const auto* bytes = std::get_if<BytesPayload>(&request.payload)) return bytes->bytes;
    const auto& json = std::get<JsonPayload>(request.payload);
    boost::system::error_code ec;
    const boost::json::value value = boost::json::parse(json.text, ec);
    if (ec || !value.is_array()) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(value.get_array().size());
    for (const auto& item : value.get_array()) {
        if (item.is_uint64() && item.get_uint64() <= 255) {
            out.push_back(static_cast<std::uint8_t>(item.get_uint64()));
        } else if (item.is_int64() && item.get_int64() >= 0 && item.get_int64() <= 255) {
            out.push_back(static_cast<std::uint8_t>(item.get_int64()));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

bool pattern_denies(const GrantScopes& scopes, std::string_view path) {
    for (const auto& entry : scopes.deny) {
        // Only deny entries for the "path" member are matched, and only against the absolute path.
        if (entry.member == "path" && GlobPattern(entry.pattern).matches(path)) return true;
    }
    return false;
}

// A path the page named, as it named it (for error texts) and absolute for the scope.
struct NamedPath {
    std::string shown;
    std::string absolute;
};

// Plain paths and file URLs; a plain path must not climb out with "..".
std::variant<NamedPath, std::string> named_path(std::string path) {
    // The UTF-8 check runs on the text as sent, and again on a file URL's decoded path.
    if (!is_valid_utf8(path)) return std::string("path is not a valid UTF-8");
    if (is_file_url(path)) {
        auto file_path = file_url_path(path);
        if (!file_path) return "invalid file URL: " + path;
        if (!is_valid_utf8(*file_path)) return std::string("path is not a valid UTF-8");
        path = std::move(*file_path);
    } else if (has_parent_component(path)) {
        return std::string("cannot traverse directory, rewrite the path without the use of `../`");
    }
    auto absolute = absolute_lexical_path(path);
    return NamedPath{std::move(path), std::move(absolute)};
}

// Where a command may act on the path: inside the service's own scope, or allowed by the
// grants' scopes (which are empty in this program), never where a grant forbids it.
std::variant<ScopedLocation, std::string> scoped(const FsScope& scope, const GrantScopes& scopes,
                                                 const NamedPath& path, bool make_folders = false) {
    const std::string forbidden = "forbidden path: " + path.shown;
    // Deny patterns are checked first, so they win over both the service scope and the grants.
    if (pattern_denies(scopes, path.absolute)) return forbidden;
    if (auto located = scope.locate(path.absolute, make_folders)) return std::move(*located);
    // A path with an embedded NUL is refused here, because the C calls below would read it only up
    // to the NUL.
    if (!scopes.permits("path", path.absolute) || path.absolute.find('\0') != std::string::npos) {
        return forbidden;
    }
    const std::filesystem::path p(path.absolute);
    // The parent folder is opened with O_PATH, and the file is later opened relative to it by
    // name.
    FileDescriptor folder(::open(p.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return os_error_text(errno);
    return ScopedLocation{std::move(folder), p.filename().string()};
}

int open_flags(const WriteOptions& options) {
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link.
    int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
    flags |= options.append ? O_APPEND : O_TRUNC;
    if (options.create) flags |= O_CREAT;
    // The defaults give O_WRONLY|O_CLOEXEC|O_NOFOLLOW|O_TRUNC|O_CREAT. createNew adds O_EXCL, so
    // an existing file fails even when create is false.
    if (options.create_new) flags |= O_CREAT | O_EXCL;
    return flags;
}

void write_file(const FsScope& scope, CommandRequest& request, const GrantScopes& scopes) {
    const CommandResponder& responder = request.responder;
    const auto bytes = body_bytes(request);
    // The body is checked before the path, so a malformed body is refused with no path error.
    if (!bytes) return responder.reject_text("unexpected invoke body");

    const auto header = request.header("path");
    if (!header) return responder.reject_text("missing file path");
    // The path header is percent-decoded first: "%2Fyok%2Fgun.csv" becomes "/yok/gun.csv".
    auto named = named_path(percent_decode(*header));
    if (auto* error = std::get_if<std::string>(&named)) return responder.reject_text(*error);
    const auto& path = std::get<NamedPath>(named);

    const auto options = read_write_options(request).value_or(WriteOptions{});
    if (options.base_dir) return responder.reject_text("baseDir is not available in this program");

    auto location = scoped(scope, scopes, path);
    if (auto* error = std::get_if<std::string>(&location)) {
        // Scope refusals pass through as they are; other failures come from opening the parent
        // folder and are wrapped with the path.
        if (error->starts_with("forbidden path: ")) return responder.reject_text(*error);
        return responder.reject_text("failed to open file at path: " + path.shown +
                                     " with error: " + *error);
    }
    const auto& at = std::get<ScopedLocation>(location);
    // options.mode only takes effect when this call creates the file.
    FileDescriptor fd(
        ::openat(at.folder.get(), at.name.c_str(), open_flags(options), options.mode));
    if (!fd) {
        return responder.reject_text("failed to open file at path: " + path.shown +
                                     " with error: " + os_error_text(errno));
    }
    // write_all's error text is wrapped with the path the page gave.
    if (auto error = write_all(fd.get(), *bytes)) {
        return responder.reject_text("failed to write bytes to file at path: " + path.shown +
                                     " with error: " + *error);
    }
    responder.resolve_json("null");
}

using boost::json::value;

// Reads the "path" argument through named_path and throws CommandFailure with its error text when
// it is refused.
NamedPath path_argument(const Call& call) {
    auto named = named_path(call.text("path"));
    if (auto* error = std::get_if<std::string>(&named)) throw CommandFailure(*error);
    return std::get<NamedPath>(std::move(named));
}

ScopedLocation located(const FsScope& scope, const Call& call, const NamedPath& path,
                       bool make_folders = false) {
    // make_folders is passed on to the scope's locate; mkdir sets it when recursive.
    auto location = scoped(scope, call.scopes(), path, make_folders);
    if (auto* error = std::get_if<std::string>(&location)) throw CommandFailure(*error);
    return std::get<ScopedLocation>(std::move(location));
}

// Opens the file read-only relative to the located folder; a symbolic link as the last component
// fails to open.
FileDescriptor open_for_reading(const FsScope& scope, const Call& call, const NamedPath& path) {
    const auto at = located(scope, call, path);
    FileDescriptor fd(
        ::openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        throw CommandFailure("failed to open file at path: " + path.shown +
                             " with error: " + os_error_text(errno));
    }
    return fd;
}

// Reads 64 KiB at a time until read returns 0, retrying interrupted reads; the whole file is held
// in memory.
std::string read_all(const FileDescriptor& fd, const NamedPath& path) {
    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) return bytes;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            throw CommandFailure("failed to read file at path: " + path.shown +
                                 " with error: " + os_error_text(errno));
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Reads a text file line by line for read_text_file_lines(_next).
class LineReader final : public Resource {
  public:
    LineReader(FileDescriptor fd, NamedPath path) : fd_(std::move(fd)), path_(std::move(path)) {}

    // Locked because calls for the same reader number may run at once on task threads.
    std::optional<std::string> next() {
        std::lock_guard lock(mutex_);
        while (true) {
            // scanned_ marks how far pending_ has already been searched, so each byte is searched
            // for '\n' only once per line.
            const auto end = pending_.find('\n', scanned_);
            if (end != std::string::npos) return take(end, end + 1);
            scanned_ = pending_.size();
            if (finished_) {
                if (pending_.empty()) return std::nullopt;
                // After end of file, a last line without '\n' is still returned; an empty
                // remainder ends the reading.
                return take(pending_.size(), pending_.size());
            }
            char buffer[65536];
            const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                throw CommandFailure("failed to read file at path: " + path_.shown +
                                     " with error: " + os_error_text(errno));
            }
            // A read returning 0 marks the end. Appending zero bytes changes nothing, and the loop
            // then sees finished_.
            if (n == 0) finished_ = true;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    // Cuts line_end bytes off as the line and drops up to next_start. For "a\r\nb" the first call
    // gives "a", and the second, at end of file, gives "b".
    std::string take(std::size_t line_end, std::size_t next_start) {
        std::string line = pending_.substr(0, line_end);
        // One '\r' before the line end is removed, so CRLF files give the same lines as LF files.
        if (line.ends_with('\r')) line.pop_back();
        pending_.erase(0, next_start);
        scanned_ = 0;
        // Invalid UTF-8 in a line is made valid, as read_text_file does for the whole text.
        return to_valid_utf8(line);
    }

    std::mutex mutex_;
    FileDescriptor fd_;
    NamedPath path_;
    std::string pending_;
    std::size_t scanned_ = 0;
    bool finished_ = false;
};

mode_t mkdir_mode(const Call& call) {
    const auto* options = call.optional("options");
    // No options gives 0777, which the process umask then narrows.
    if (!options) return 0777;
    // Options that are not an object, and out-of-range modes, are reported through fail_type with
    // the expected type's name.
    if (!options->is_object()) call.fail_type("options", *options, "struct MkdirOptions");
    const auto* mode = options->get_object().if_contains("mode");
    if (!mode || mode->is_null()) return 0777;
    if (mode->is_int64() && mode->get_int64() >= 0 && mode->get_int64() <= 07777) {
        return static_cast<mode_t>(mode->get_int64());
    }
    if (mode->is_uint64() && mode->get_uint64() <= 07777) {
        return static_cast<mode_t>(mode->get_uint64());
    }
    call.fail_type("options", *mode, "u32");
}

bool mkdir_recursive(const Call& call) {
    const auto* options = call.optional("options");
    // Anything but a true boolean "recursive" means not recursive; unlike mode, it is never
    // reported as a type error.
    if (!options || !options->is_object()) return false;
    const auto* recursive = options->get_object().if_contains("recursive");
    return recursive && recursive->is_bool() && recursive->get_bool();
}

CommandTable read_commands(std::shared_ptr<FsScope> scope,
                           std::shared_ptr<ResourceTable> resources) {
    CommandTable table;
    table["exists"] = [scope](const Call& call) -> value {
        const auto path = path_argument(call);
        const auto at = located(*scope, call, path);
        struct stat info {};
        // AT_SYMLINK_NOFOLLOW checks the link itself, so a dangling symbolic link still counts as
        // existing.
        if (::fstatat(at.folder.get(), at.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            return value(true);
        }
        // A missing file, or a missing folder on the way to it, answers false; any other error is
        // a failure.
        if (errno == ENOENT || errno == ENOTDIR) return value(false);
        throw CommandFailure(os_error_text(errno));
    };
    table["mkdir"] = [scope](const Call& call) -> value {
        const auto path = path_argument(call);
        const bool recursive = mkdir_recursive(call);
        const auto mode = mkdir_mode(call);
        const auto at = located(*scope, call, path, recursive);
        // With recursive set, EEXIST is no error, so the call can be repeated; without recursive,
        // it is reported.
        if (::mkdirat(at.folder.get(), at.name.c_str(), mode) != 0 &&
            !(recursive && errno == EEXIST)) {
            throw CommandFailure("failed to create directory at path: " + path.shown +
                                 " with error: " + os_error_text(errno));
        }
        return value();
    };
    table["read_dir"] = [scope](const Call& call) -> value {
        const auto path = path_argument(call);
        const auto at = located(*scope, call, path);
        FileDescriptor fd(::openat(at.folder.get(), at.name.c_str(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // On success the DIR stream owns the descriptor; on failure the FileDescriptor still
        // closes it.
        std::unique_ptr<DIR, int (*)(DIR*)> dir(fd ? ::fdopendir(fd.get()) : nullptr, ::closedir);
        if (!dir) {
            throw CommandFailure("failed to read directory at path: " + path.shown +
                                 " with error: " + os_error_text(errno));
        }
        // Released so the descriptor is not closed twice, once here and once by closedir.
        fd.release();  // the directory stream owns it now
        boost::json::array entries;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info {};
            // Each entry is stat'ed without following links; if that fails, all three kinds report
            // false.
            const bool known =
                ::fstatat(::dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            // Names are made valid UTF-8 so the reply stays valid JSON.
            entries.push_back(boost::json::object{{"name", to_valid_utf8(name)},
                                                  {"isDirectory", known && S_ISDIR(info.st_mode)},
                                                  {"isFile", known && S_ISREG(info.st_mode)},
                                                  {"isSymlink", known && S_ISLNK(info.st_mode)}});
        }
        return entries;
    };
    table["read_file"] = [scope](const Call& call) -> value {
        const auto path = path_argument(call);
        const auto bytes = read_all(open_for_reading(*scope, call, path), path);
        boost::json::array out;
        out.reserve(bytes.size());
        // Each byte becomes a number from 0 to 255 through unsigned char, so 0xFF gives 255, not
        // -1.
        for (const char c : bytes) out.emplace_back(static_cast<unsigned char>(c));
        return out;
    };
    table["read_text_file"] = [scope](const Call& call) -> value {
        const auto path = path_argument(call);
        return value(to_valid_utf8(read_all(open_for_reading(*scope, call, path), path)));
    };
    table["read_text_file_lines"] = [scope, resources](const Call& call) -> value {
        auto path = path_argument(call);
        auto fd = open_for_reading(*scope, call, path);
        // The reader goes into the resource table, and the page gets its number back for
        // read_text_file_lines_next.
        return value(resources->add(std::make_shared<LineReader>(std::move(fd), std::move(path))));
    };
    table["read_text_file_lines_next"] = [resources](const Call& call) -> value {
        const auto rid = call.id("rid");
        // An unknown number gives no reader and a "resource id … is invalid" failure.
        const auto reader = resources->get<LineReader>(rid);
        if (!reader) throw CommandFailure("resource id " + std::to_string(rid) + " is invalid");
        auto line = reader->next();
        if (!line) {
            // The reader is closed after the last line, so asking again with the same number fails
            // as invalid.
            resources->close(rid);
            return value();
        }
        return value(std::move(*line));
    };
    return table;
}

class FsPlugin final : public Plugin {
  public:
    // reads_ holds every JSON-argument command under the name "fs"; the two write commands stay
    // outside it because they take a byte body and headers.
    FsPlugin(std::shared_ptr<FsScope> scope, std::shared_ptr<ResourceTable> resources)
        : scope_(scope), reads_("fs", read_commands(scope, std::move(resources))) {}

    std::string_view name() const override { return "fs"; }

    bool knows(std::string_view command) const override {
        return command == "write_text_file" || command == "write" || reads_.knows(command);
    }

    void handle(std::string_view command, CommandRequest& request,
                const GrantScopes& scopes) override {
        // The write commands take raw bytes and headers, so they go to write_file rather than
        // through the service.
        if (command == "write_text_file" || command == "write") {
            write_file(*scope_, request, scopes);
        } else {
            reads_.handle(command, request, scopes);
        }
    }

  private:
    std::shared_ptr<FsScope> scope_;
    ServicePlugin reads_;
};

}  // namespace

// Reads a whole file for a caller outside this plug-in, under the same path and scope checks as
// read_file.
std::string read_file_in_scope(const FsScope& scope, const Call& call) {
    const auto path = path_argument(call);
    return read_all(open_for_reading(scope, call, path), path);
}

std::unique_ptr<Plugin> make_fs_plugin(std::shared_ptr<FsScope> scope,
                                       std::shared_ptr<ResourceTable> resources) {
    return std::make_unique<FsPlugin>(std::move(scope), std::move(resources));
}

}  // namespace lunavera::commands
