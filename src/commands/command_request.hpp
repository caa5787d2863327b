#pragma once
// One call from the page: what the transport hands to the dispatcher, and its answer channel.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lunavera::commands {

// The page's arguments: JSON text (an object for every call the interface makes) or raw bytes.
struct JsonPayload {
    std::string text;
};
struct BytesPayload {
    std::vector<std::uint8_t> bytes;
};
using Payload = std::variant<JsonPayload, BytesPayload>;

// The answer of one call. `json` is serialised JSON; a failure carries a JSON text (a string).
struct CommandReply {
    bool ok = false;
    std::string json;
};

// Answers its call exactly once: later answers are ignored. Safe to call from any thread;
// the transport's callback must hop to the UI thread itself if it needs to. Copies share the
// same call, so an asynchronous task may keep one.
class CommandResponder {
  public:
    using Callback = std::function<void(CommandReply)>;

    CommandResponder() = default;
    explicit CommandResponder(Callback callback);

    // Success with a JSON value (serialised).
    void resolve_json(std::string json) const;
    // Failure with a text; it reaches the page as a plain string.
    void reject_text(std::string_view text) const;
    void reply(CommandReply reply) const;
    bool answered() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

struct Header {
    std::string name;
    std::string value;
};

struct CommandRequest {
    std::string command;                  // compared byte for byte
    Payload payload = JsonPayload{"{}"};  // what the page passed as arguments
    std::vector<Header> headers;          // the caller's headers, names in any case
    std::string invoke_key;               // the key the page presented
    std::string window_label = "main";    // the calling window
    std::string origin;                   // the calling page's origin, e.g. "lunavera://localhost"
    CommandResponder responder;

    // The first header of that name, compared without regard to ASCII case.
    std::optional<std::string_view> header(std::string_view name) const;
};

}  // namespace lunavera::commands
