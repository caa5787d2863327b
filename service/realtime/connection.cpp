/*
 * Holds the channel state of one socket. on_text parses a received frame and dispatches
 * heartbeats, joins, leaves and token updates, each returning the frames to send back. on_change,
 * called from the change feed, picks the channels whose bindings and token reader accept a change
 * and returns frames shared through ChangeFrames. Channels, the binding id counter and the join
 * allowance all sit behind mutex_, and the Authorize callback is called with that lock released.
 * Each joined channel stores a precomputed frame head and a quota Hold, so erasing or replacing
 * the channel gives its share back.
 */
#include "realtime/connection.hpp"

#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <utility>
#include <variant>

namespace lunavera::realtime {

namespace json = boost::json;

namespace {

// join refuses topics without this prefix, and end strips it for the system message's channel.
constexpr std::string_view kTopicPrefix = "realtime:";

// Casts through unsigned char because std::toupper is undefined for negative char values.
std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Yields nullopt for a missing or non-string value; the view points into `o` and lives only as
// long as it does.
std::optional<std::string_view> string_at(const json::object& o, std::string_view key) {
    auto it = o.find(key);
    if (it == o.end() || !it->value().is_string()) return std::nullopt;
    return std::string_view(it->value().get_string());
}

json::object reason(std::string_view text) {
    json::object o;
    o["reason"] = text;
    return o;
}

}  // namespace

Connection::Connection(Authorize authorize, std::string url_token, Limits limits,
                       std::shared_ptr<CallerQuota> quota, std::string address, Clock clock)
    : authorize_(std::move(authorize)),
      url_token_(std::move(url_token)),
      limits_(limits),
      quota_(std::move(quota)),
      address_(std::move(address)),
      clock_(std::move(clock)),
      join_allowance_(limits.joins_per_second),
      allowance_at_(clock_()) {}

std::vector<std::string> Connection::on_text(std::string_view text) {
    auto frame = parse_frame(text);
    // A frame that does not parse gets no answer.
    if (!frame) return {};
    if (frame->topic == "phoenix") {
        if (frame->event == "heartbeat") return {reply(*frame, "ok")};
        return {};
    }
    if (frame->event == "phx_join") return {join(*frame)};
    if (frame->event == "phx_leave") {
        std::lock_guard lock(mutex_);
        // Erases by topic whatever its join_ref, destroying the channel's Hold and so giving its
        // quota share back; a leave of an unknown topic still gets ok.
        channels_.erase(frame->topic);
        return {reply(*frame, "ok")};
    }
    if (frame->event == "access_token") return update_token(*frame);
    return {};
}

// A token bucket: refilled at the sustained rate, holding at most one second's worth.
bool Connection::take_join() {
    // Called with mutex_ held. Example at 4 per second: the allowance starts full at 4, four joins
    // at one instant leave 0 and the fifth fails; 250 ms later, 0.25 × 4 adds one join back; after
    // 10 s the min caps it at 4 again.
    const auto now = clock_();
    const double elapsed = std::chrono::duration<double>(now - allowance_at_).count();
    allowance_at_ = now;
    join_allowance_ =
        std::min(limits_.joins_per_second, join_allowance_ + elapsed * limits_.joins_per_second);
    // A refused join spends nothing.
    if (join_allowance_ < 1) return false;
    join_allowance_ -= 1;
    return true;
}

std::string Connection::caller_of(const Access& access) const {
    return access.user.empty() ? "address " + address_ : "user " + access.user;
}

std::string Connection::join(const Frame& frame) {
    if (!frame.topic.starts_with(kTopicPrefix))
        return reply(frame, "error", reason("unknown topic"));
    {
        std::lock_guard lock(mutex_);
        // A rejoin of a topic already joined is not a new channel. This refusal comes before
        // take_join and costs no allowance, but every refusal after take_join (bindings, token,
        // invalid entries, quota) has already spent one.
        if (!channels_.contains(frame.topic) && channels_.size() >= limits_.channels)
            return reply(frame, "error", reason("Too many channels"));
        if (!take_join()) return reply(frame, "error", reason("Too many joins per second"));
    }
    // Points into frame.payload; a missing or non-object config, or a non-array postgres_changes,
    // joins a channel with no bindings.
    const json::array* requested = nullptr;
    if (auto c = frame.payload.find("config"); c != frame.payload.end() && c->value().is_object()) {
        const auto& config = c->value().get_object();
        if (auto p = config.find("postgres_changes"); p != config.end() && p->value().is_array()) {
            requested = &p->value().get_array();
        }
    }
    if (requested && requested->size() > limits_.bindings)
        return reply(frame, "error", reason("Too many postgres_changes in one channel"));
    std::string_view token = url_token_;
    if (auto t = string_at(frame.payload, "access_token")) token = *t;
    // Called with the lock released; the bindings and quota are checked only after it.
    auto access = authorize_(token);
    if (!access) return reply(frame, "error", reason("Invalid token"));

    Channel channel{frame.join_ref, {}, std::move(*access), "[", {}};
    // Example: join_ref "1" and topic realtime:x give
    // ["1",null,"realtime:x","postgres_changes",{"ids":[ ; serialising through json::string
    // escapes quotes in the ref and topic, and a missing join_ref writes null.
    channel.head += frame.join_ref ? json::serialize(json::string(*frame.join_ref)) : "null";
    channel.head += ",null,";
    channel.head += json::serialize(json::string(frame.topic));
    channel.head += R"(,"postgres_changes",{"ids":[)";
    // Held to the end of the join: it guards next_id_ and channels_.
    std::lock_guard lock(mutex_);
    json::array answered;
    if (requested) {
        // Any bad entry refuses the whole join; ids already drawn from next_id_ for earlier
        // entries are not reused.
        for (const auto& entry : *requested) {
            if (!entry.is_object())
                return reply(frame, "error", reason("invalid postgres_changes"));
            const auto& o = entry.get_object();
            auto event = string_at(o, "event");
            auto schema = string_at(o, "schema");
            auto table = string_at(o, "table");
            // Events match case-insensitively: "insert" is stored as INSERT, while the echo keeps
            // the sender's spelling.
            std::string ev = event ? upper(*event) : "";
            if (!event || (ev != "*" && ev != "INSERT" && ev != "UPDATE" && ev != "DELETE")) {
                return reply(frame, "error", reason("invalid postgres_changes event"));
            }
            if (!schema || *schema != "public" || !table || table->empty()) {
                return reply(frame, "error", reason("invalid postgres_changes table"));
            }
            // Ids rise across all joins of this connection, so a rejoin answers with new ids.
            Binding b{ev, std::string(*table), std::nullopt, next_id_++};
            json::object echo;
            echo["event"] = *event;
            echo["schema"] = *schema;
            echo["table"] = *table;
            // The filter is echoed only when sent: the client compares the two.
            if (auto f = o.find("filter"); f != o.end() && !f->value().is_null()) {
                if (!f->value().is_string()) return reply(frame, "error", reason("invalid filter"));
                const std::string_view text = f->value().get_string();
                // The length is checked before parsing, so an oversized filter is never parsed;
                // 4096 bytes pass and 4097 are refused.
                if (text.size() > limits_.filter_length) {
                    return reply(frame, "error",
                                 reason("Filter too long (at most " +
                                        std::to_string(limits_.filter_length) + " bytes)"));
                }
                b.filter = RowFilter::parse(text);
                if (!b.filter) return reply(frame, "error", reason("invalid filter"));
                if (b.filter->value_count() > limits_.filter_values) {
                    return reply(frame, "error",
                                 reason("Too many values in one in() filter (at most " +
                                        std::to_string(limits_.filter_values) + ")"));
                }
                echo["filter"] = f->value();
            }
            echo["id"] = b.id;
            answered.push_back(std::move(echo));
            channel.bindings.push_back(std::move(b));
        }
    }
    if (quota_) {
        auto existing = channels_.find(frame.topic);
        // A channel already joined under this topic hands over its hold, so the rejoin is counted
        // as replacing it rather than adding a channel.
        auto taken = quota_->take(caller_of(channel.access), channel.bindings.size(),
                                  existing == channels_.end() ? nullptr : &existing->second.hold);
        // A refusal leaves any existing channel of the topic as it was.
        if (auto* refusal = std::get_if<std::string>(&taken)) {
            return reply(frame, "error", reason(*refusal));
        }
        channel.hold = std::move(std::get<CallerQuota::Hold>(taken));
    }
    // Move-assigning over an existing channel move-assigns its hold, whose release gives the old
    // share back and completes the replacement that take counted.
    channels_[frame.topic] = std::move(channel);
    json::object response;
    response["postgres_changes"] = std::move(answered);
    return reply(frame, "ok", std::move(response));
}

std::vector<std::string> Connection::update_token(const Frame& frame) {
    auto token = string_at(frame.payload, "access_token");
    if (!token) return {};
    // Checked before taking the lock (it may read the store).
    auto access = authorize_(*token);
    std::lock_guard lock(mutex_);
    auto it = channels_.find(frame.topic);
    // An unknown topic or a stale join_ref (for example "0" after joining with "1") is ignored
    // without a reply.
    if (it == channels_.end() || it->second.join_ref != frame.join_ref) return {};
    std::vector<std::string> out;
    if (!access) {
        // A token that fails ends only this channel, even if other channels share its session.
        end(it, "Invalid token", out);
        return out;
    }
    const Access& held = it->second.access;
    // A token with the same session and the same role takes the else branch below. In this branch
    // the quota holds are left as they are.
    if (!access->session.empty() && access->session == held.session && access->role != held.role) {
        // The role changed under this session: no channel of it keeps the old role's reads.
        for (auto& [topic, channel] : channels_) {
            if (channel.access.session == access->session) channel.access = *access;
        }
    } else {
        // Another user's token moves the channel to that user's quota.
        const auto caller = caller_of(*access);
        // Without a quota every hold's caller is empty, so this is skipped.
        if (quota_ && caller != it->second.hold.caller()) {
            // No replacing hold is passed because the current one belongs to another caller. On a
            // refusal, ending the channel destroys that hold and gives the old caller's share
            // back.
            auto taken = quota_->take(caller, it->second.bindings.size());
            if (auto* refusal = std::get_if<std::string>(&taken)) {
                end(it, *refusal, out);
                return out;
            }
            // Assigning over the hold releases the old caller's share.
            it->second.hold = std::move(std::get<CallerQuota::Hold>(taken));
        }
        it->second.access = std::move(*access);
    }
    return out;
}

std::vector<std::string> Connection::end_sessions(const std::vector<std::string>& sessions) {
    std::vector<std::string> out;
    std::lock_guard lock(mutex_);
    for (auto it = channels_.begin(); it != channels_.end();) {
        const auto& session = it->second.access.session;
        // Taken before end() erases the current entry, which would invalidate `it`.
        auto next = std::next(it);
        // An empty session never matches, so anonymous channels survive even when "" is listed.
        if (!session.empty() &&
            std::find(sessions.begin(), sessions.end(), session) != sessions.end())
            end(it, "Session ended", out);
        it = next;
    }
    return out;
}

// As a channel that the server stops: a system message with the reason, then phx_close,
// after which the client neither rejoins nor expects more frames of it.
void Connection::end(Channels::iterator it, std::string_view why, std::vector<std::string>& out) {
    const std::string& topic = it->first;
    const auto& join_ref = it->second.join_ref;
    json::object system;
    // Example: topic "realtime:x" gives channel "x".
    system["channel"] = std::string_view(topic).substr(kTopicPrefix.size());
    system["extension"] = "system";
    system["message"] = why;
    system["status"] = "error";
    out.push_back(serialize(Frame{join_ref, std::nullopt, topic, "system", std::move(system)}));
    // The close repeats the join_ref in both ref slots, while the system frame carries no ref.
    out.push_back(serialize(Frame{join_ref, join_ref, topic, "phx_close", {}}));
    channels_.erase(it);
}

SharedFrame ChangeFrames::frame(const std::string& head) {
    // The first request for a head inserts an empty pointer, which is then filled.
    auto& shared = frames_[head];
    if (!shared) {
        std::string frame;
        // The fixed parts, `],"data":` and `}]`, take 11 bytes and fit in the 12 reserved.
        frame.reserve(head.size() + change_.data.size() + 12);
        frame += head;
        // Closes the ids array, adds the data, then closes the payload object and the frame array.
        frame += R"(],"data":)";
        frame += change_.data;
        frame += "}]";
        shared = std::make_shared<const std::string>(std::move(frame));
    }
    return shared;
}

std::vector<SharedFrame> Connection::on_change(ChangeFrames& frames) const {
    std::vector<SharedFrame> out;
    const Change& change = frames.change();
    // A DELETE carries an empty record, so it is matched against old_record.
    const json::object& row = change.type == "DELETE" ? change.old_record : change.record;
    std::lock_guard lock(mutex_);
    // Reused across channels to keep its buffer; it is cleared for each channel.
    std::string head;
    for (const auto& [topic, channel] : channels_) {
        head.clear();
        for (const auto& b : channel.bindings) {
            if (b.table != change.table) continue;
            if (b.event != "*" && b.event != change.type) continue;
            if (b.filter && !b.filter->matches(row)) continue;
            if (head.empty()) {
                head = channel.head;
            } else {
                head += ',';
            }
            // Ids follow binding order: if bindings 1 and 3 match, the head ends in {"ids":[1,3
            // and every match adds its id to one frame.
            head += std::to_string(b.id);
        }
        if (head.empty()) continue;
        // The reader is asked once per channel, after the bindings match; a channel with no reader
        // receives nothing.
        if (!channel.access.reader || !channel.access.reader(change.table, row)) continue;
        // Channels on other sockets with an identical head get the same frame object.
        out.push_back(frames.frame(head));
    }
    return out;
}

std::size_t Connection::channel_count() const {
    std::lock_guard lock(mutex_);
    return channels_.size();
}

}  // namespace lunavera::realtime
