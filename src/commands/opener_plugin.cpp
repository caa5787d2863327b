#include "opener_plugin.hpp"

#include "arguments.hpp"
#include "unsupported.hpp"

namespace lunavera::commands {

namespace {

class OpenerPlugin final : public Plugin {
  public:
    explicit OpenerPlugin(LinkOpener& opener) : opener_(opener) {}

    std::string_view name() const override { return "opener"; }

    bool knows(std::string_view command) const override {
        return command == "open_url" || command == "reveal_item_in_dir";
    }

    void handle(std::string_view command, CommandRequest& request,
                const GrantScopes& scopes) override {
        if (command != "open_url") return reject_unsupported(name(), command, request.responder);
        auto url = read_text_argument("open_url", "url", request);
        if (auto* error = std::get_if<ArgumentError>(&url)) {
            return request.responder.reject_text(error->text);
        }
        const auto& address = std::get<std::string>(url);
        // The scope allows mail, telephone, http and https addresses; nothing else is opened.
        if (!scopes.permits("url", address)) {
            return request.responder.reject_text("Not allowed to open url " + address);
        }
        if (auto error = opener_.open_url(address)) return request.responder.reject_text(*error);
        request.responder.resolve_json("null");
    }

  private:
    LinkOpener& opener_;
};

}  // namespace

std::unique_ptr<Plugin> make_opener_plugin(LinkOpener& opener) {
    return std::make_unique<OpenerPlugin>(opener);
}

}  // namespace lunavera::commands
