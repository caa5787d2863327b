/*
 * Gives CommandResponder its answer-once behaviour and CommandRequest its header lookup. All
 * copies of a responder share one State, and the first reply sets its atomic flag, so later
 * replies from any copy or thread are dropped.
 */
#include "command_request.hpp"

#include <atomic>
#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

#include "utf8.hpp"

namespace lunavera::commands {

struct CommandResponder::State {
    Callback callback;
    std::atomic<bool> answered{false};
};

CommandResponder::CommandResponder(Callback callback) : state_(std::make_shared<State>()) {
    state_->callback = std::move(callback);
}

void CommandResponder::reply(CommandReply reply) const {
    // exchange tests and sets the flag in one step, so of two racing replies only one passes. The
    // flag is set even when no callback exists. A default-built responder has no state and ignores
    // every reply.
    if (!state_ || state_->answered.exchange(true)) return;
    if (state_->callback) state_->callback(std::move(reply));
}

void CommandResponder::resolve_json(std::string json) const {
    reply(CommandReply{true, std::move(json)});
}

void CommandResponder::reject_text(std::string_view text) const {
    // The page reads the answer as JSON, which holds only valid UTF-8.
    reply(CommandReply{false, boost::json::serialize(boost::json::string(to_valid_utf8(text)))});
}

bool CommandResponder::answered() const { return state_ && state_->answered.load(); }

namespace {
// Only A to Z are folded, so any byte outside ASCII letters must match exactly.
bool same_ascii_case_insensitive(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
}  // namespace

// With repeated headers of one name, the first in the list wins.
std::optional<std::string_view> CommandRequest::header(std::string_view name) const {
    for (const auto& h : headers) {
        if (same_ascii_case_insensitive(h.name, name)) return std::string_view(h.value);
    }
    return std::nullopt;
}

}  // namespace lunavera::commands
