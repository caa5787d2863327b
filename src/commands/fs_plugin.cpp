#include "fs_plugin.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <boost/json/parse.hpp>
#include <boost/json/value.hpp>
#include <cerrno>
#include <filesystem>

#include "file_write.hpp"
#include "os_error.hpp"
#include "path_text.hpp"
#include "unsupported.hpp"
#include "utf8.hpp"

namespace lunavera::commands {

namespace {

constexpr std::array known_commands{std::string_view("exists"),
                                    std::string_view("mkdir"),
                                    std::string_view("read_dir"),
                                    std::string_view("read_file"),
                                    std::string_view("read_text_file"),
                                    std::string_view("read_text_file_lines"),
                                    std::string_view("read_text_file_lines_next"),
                                    std::string_view("write"),
                                    std::string_view("write_text_file")};

struct WriteOptions {
    bool append = false;
    bool create = true;
    bool create_new = false;
    mode_t mode = 0666;
    bool base_dir = false;
};

// A header value made only of visible ASCII, spaces and tabs.
bool is_plain_header_text(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\t' && (b < 0x20 || b > 0x7E)) return false;
    }
    return true;
}

// Options the page sent; nothing when the header is absent, not plain text or not valid options.
std::optional<WriteOptions> read_write_options(const CommandRequest& request) {
    const auto header = request.header("options");
    if (!header || !is_plain_header_text(*header)) return std::nullopt;
    boost::system::error_code ec;
    const boost::json::value json = boost::json::parse(*header, ec);
    if (ec || !json.is_object()) return std::nullopt;
    WriteOptions options;
    const auto& object = json.get_object();
    auto read_flag = [&](std::string_view key, bool& flag) {
        const auto* value = object.if_contains(key);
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
        if (entry.member == "path" && GlobPattern(entry.pattern).matches(path)) return true;
    }
    return false;
}

class FsPlugin final : public Plugin {
  public:
    explicit FsPlugin(std::shared_ptr<FsScope> scope) : scope_(std::move(scope)) {}

    std::string_view name() const override { return "fs"; }

    bool knows(std::string_view command) const override {
        for (const auto known : known_commands) {
            if (known == command) return true;
        }
        return false;
    }

    void handle(std::string_view command, CommandRequest& request,
                const GrantScopes& scopes) override {
        if (command == "write_text_file") {
            write_text_file(request, scopes);
        } else {
            reject_unsupported(name(), command, request.responder);
        }
    }

  private:
    void write_text_file(CommandRequest& request, const GrantScopes& scopes) {
        const CommandResponder& responder = request.responder;
        const auto bytes = body_bytes(request);
        if (!bytes) return responder.reject_text("unexpected invoke body");

        const auto header = request.header("path");
        if (!header) return responder.reject_text("missing file path");
        std::string path = percent_decode(*header);
        if (!is_valid_utf8(path)) return responder.reject_text("path is not a valid UTF-8");
        if (is_file_url(path)) {
            auto file_path = file_url_path(path);
            if (!file_path) return responder.reject_text("invalid file URL: " + path);
            if (!is_valid_utf8(*file_path))
                return responder.reject_text("path is not a valid UTF-8");
            path = std::move(*file_path);
        } else if (has_parent_component(path)) {
            return responder.reject_text(
                "cannot traverse directory, rewrite the path without the use of `../`");
        }

        const auto options = read_write_options(request);
        if (options && options->base_dir) {
            return responder.reject_text("baseDir is not available in this program");
        }

        const std::string absolute = absolute_lexical_path(path);
        const auto admitted = scope_->find(absolute);
        const bool allowed = admitted || scopes.permits("path", absolute);
        if (pattern_denies(scopes, absolute) || !allowed) {
            return responder.reject_text("forbidden path: " + path);
        }
        auto opened = admitted ? open_admitted(*admitted, options.value_or(WriteOptions{}))
                               : open_granted(absolute, options.value_or(WriteOptions{}));
        if (auto* error = std::get_if<std::string>(&opened)) {
            return responder.reject_text("failed to open file at path: " + path +
                                         " with error: " + *error);
        }
        const auto& fd = std::get<FileDescriptor>(opened);
        if (auto error = write_all(fd.get(), *bytes)) {
            return responder.reject_text("failed to write bytes to file at path: " + path +
                                         " with error: " + *error);
        }
        responder.resolve_json("null");
    }

    static int open_flags(const WriteOptions& options) {
        int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
        flags |= options.append ? O_APPEND : O_TRUNC;
        if (options.create) flags |= O_CREAT;
        if (options.create_new) flags |= O_CREAT | O_EXCL;
        return flags;
    }

    static std::variant<FileDescriptor, std::string> open_granted(const std::string& path,
                                                                  const WriteOptions& options) {
        if (path.find('\0') != std::string::npos) return os_error_text(EINVAL);
        FileDescriptor fd(::open(path.c_str(), open_flags(options), options.mode));
        if (!fd) return os_error_text(errno);
        return fd;
    }

    // Opens the file inside the folder it was chosen in; the last component must not be a link.
    static std::variant<FileDescriptor, std::string> open_admitted(const AdmittedFile& file,
                                                                   const WriteOptions& options) {
        const std::filesystem::path path(file.path);
        FileDescriptor folder(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder) return os_error_text(errno);
        struct stat info {};
        if (::fstat(folder.get(), &info) != 0) return os_error_text(errno);
        if (info.st_dev != file.folder_device || info.st_ino != file.folder_inode) {
            return os_error_text(ENOENT);
        }
        FileDescriptor fd(
            ::openat(folder.get(), path.filename().c_str(), open_flags(options), options.mode));
        if (!fd) return os_error_text(errno);
        return fd;
    }

    std::shared_ptr<FsScope> scope_;
};

}  // namespace

std::unique_ptr<Plugin> make_fs_plugin(std::shared_ptr<FsScope> scope) {
    return std::make_unique<FsPlugin>(std::move(scope));
}

}  // namespace lunavera::commands
