/*
 * Provides the "opener" plug-in, which serves `open_url` and `reveal_item_in_dir` by reading one
 * text argument, checking it, and passing it to the shared `LinkOpener`. Each path answers once,
 * with a rejection text or a JSON null.
 */
#include "opener_plugin.hpp"

#include <sys/stat.h>

#include "arguments.hpp"
#include "path_text.hpp"

namespace lunavera::commands {

namespace {

class OpenerPlugin final : public Plugin {
  public:
    explicit OpenerPlugin(LinkOpener& opener) : opener_(opener) {}

    std::string_view name() const override { return "opener"; }

    // Only these two exact names are claimed; any other command is not this plug-in's.
    bool knows(std::string_view command) const override {
        return command == "open_url" || command == "reveal_item_in_dir";
    }

    void handle(std::string_view command, CommandRequest& request,
                const GrantScopes& scopes) override {
        // Revealing is not checked against the scopes; only the path's form and existence are.
        if (command == "reveal_item_in_dir") return reveal(request);
        auto url = read_text_argument("open_url", "url", request);
        if (auto* error = std::get_if<ArgumentError>(&url)) {
            return request.responder.reject_text(error->text);
        }
        const auto& address = std::get<std::string>(url);
        // The scope allows mail, telephone, http and https addresses; nothing else is opened.
        if (!scopes.permits("url", address)) {
            return request.responder.reject_text("Not allowed to open url " + address);
        }
        // The opener's error text is answered as the rejection unchanged.
        if (auto error = opener_.open_url(address)) return request.responder.reject_text(*error);
        request.responder.resolve_json("null");
    }

  private:
    // Shows an existing item in the file manager; the path must be absolute.
    void reveal(CommandRequest& request) {
        auto path = read_text_argument("reveal_item_in_dir", "path", request);
        if (auto* error = std::get_if<ArgumentError>(&path)) {
            return request.responder.reject_text(error->text);
        }
        auto& item = std::get<std::string>(path);
        // A file URL is turned into a path. If conversion fails, the original text stays and is
        // then refused as not absolute.
        if (is_file_url(item)) item = file_url_path(item).value_or(item);
        struct stat info {};
        // Empty, relative, NUL-bearing and nonexistent paths all get the same "does not exist"
        // answer. The NUL check keeps stat from seeing a shorter path.
        if (item.empty() || item.front() != '/' || item.find('\0') != std::string::npos ||
            ::stat(item.c_str(), &info) != 0) {
            return request.responder.reject_text("path does not exist: " + item);
        }
        if (auto error = opener_.reveal(item)) return request.responder.reject_text(*error);
        request.responder.resolve_json("null");
    }

    LinkOpener& opener_;
};

}  // namespace

// The plug-in keeps `opener` by reference and does not own it.
std::unique_ptr<Plugin> make_opener_plugin(LinkOpener& opener) {
    return std::make_unique<OpenerPlugin>(opener);
}

}  // namespace lunavera::commands
