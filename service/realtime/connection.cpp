#include "realtime/connection.hpp"

#include <algorithm>
#include <boost/json/array.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>
#include <utility>

namespace lunavera::realtime {

namespace json = boost::json;

namespace {

constexpr std::string_view kTopicPrefix = "realtime:";

std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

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

Connection::Connection(Authorize authorize, std::string url_token)
    : authorize_(std::move(authorize)), url_token_(std::move(url_token)) {}

Reader Connection::reader_for(std::string_view token) const {
    if (auto reader = authorize_(token)) return *reader;
    return {};
}

std::vector<std::string> Connection::on_text(std::string_view text) {
    auto frame = parse_frame(text);
    if (!frame) return {};
    if (frame->topic == "phoenix") {
        if (frame->event == "heartbeat") return {reply(*frame, "ok")};
        return {};
    }
    if (frame->event == "phx_join") return {join(*frame)};
    if (frame->event == "phx_leave") {
        std::lock_guard lock(mutex_);
        channels_.erase(frame->topic);
        return {reply(*frame, "ok")};
    }
    if (frame->event == "access_token") {
        auto token = string_at(frame->payload, "access_token");
        if (!token) return {};
        // Checked before taking the lock; a token that no longer verifies reads nothing
        // until a good one arrives.
        Reader reader = reader_for(*token);
        std::lock_guard lock(mutex_);
        auto it = channels_.find(frame->topic);
        if (it != channels_.end() && it->second.join_ref == frame->join_ref) {
            it->second.reader = std::move(reader);
        }
    }
    return {};
}

std::string Connection::join(const Frame& frame) {
    if (!frame.topic.starts_with(kTopicPrefix))
        return reply(frame, "error", reason("unknown topic"));

    std::string_view token = url_token_;
    if (auto t = string_at(frame.payload, "access_token")) token = *t;
    auto reader = authorize_(token);
    if (!reader) return reply(frame, "error", reason("Invalid token"));

    const json::array* requested = nullptr;
    if (auto c = frame.payload.find("config"); c != frame.payload.end() && c->value().is_object()) {
        const auto& config = c->value().get_object();
        if (auto p = config.find("postgres_changes"); p != config.end() && p->value().is_array()) {
            requested = &p->value().get_array();
        }
    }

    std::lock_guard lock(mutex_);
    Channel channel{frame.join_ref, {}, std::move(*reader), "["};
    channel.head += frame.join_ref ? json::serialize(json::string(*frame.join_ref)) : "null";
    channel.head += ",null,";
    channel.head += json::serialize(json::string(frame.topic));
    channel.head += R"(,"postgres_changes",{"ids":[)";
    json::array answered;
    if (requested) {
        for (const auto& entry : *requested) {
            if (!entry.is_object())
                return reply(frame, "error", reason("invalid postgres_changes"));
            const auto& o = entry.get_object();
            auto event = string_at(o, "event");
            auto schema = string_at(o, "schema");
            auto table = string_at(o, "table");
            std::string ev = event ? upper(*event) : "";
            if (!event || (ev != "*" && ev != "INSERT" && ev != "UPDATE" && ev != "DELETE")) {
                return reply(frame, "error", reason("invalid postgres_changes event"));
            }
            if (!schema || *schema != "public" || !table || table->empty()) {
                return reply(frame, "error", reason("invalid postgres_changes table"));
            }
            Binding b{ev, std::string(*table), std::nullopt, next_id_++};
            json::object echo;
            echo["event"] = *event;
            echo["schema"] = *schema;
            echo["table"] = *table;
            // The filter is echoed only when sent: the client compares the two.
            if (auto f = o.find("filter"); f != o.end() && !f->value().is_null()) {
                if (!f->value().is_string()) return reply(frame, "error", reason("invalid filter"));
                b.filter = RowFilter::parse(f->value().get_string());
                if (!b.filter) return reply(frame, "error", reason("invalid filter"));
                echo["filter"] = f->value();
            }
            echo["id"] = b.id;
            answered.push_back(std::move(echo));
            channel.bindings.push_back(std::move(b));
        }
    }
    channels_[frame.topic] = std::move(channel);
    json::object response;
    response["postgres_changes"] = std::move(answered);
    return reply(frame, "ok", std::move(response));
}

SharedFrame ChangeFrames::frame(const std::string& head) {
    auto& shared = frames_[head];
    if (!shared) {
        std::string frame;
        frame.reserve(head.size() + change_.data.size() + 12);
        frame += head;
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
    const json::object& row = change.type == "DELETE" ? change.old_record : change.record;
    std::lock_guard lock(mutex_);
    std::string head;
    for (const auto& [topic, channel] : channels_) {
        head = channel.head;
        const auto bare = head.size();
        for (const auto& b : channel.bindings) {
            if (b.table != change.table) continue;
            if (b.event != "*" && b.event != change.type) continue;
            if (b.filter && !b.filter->matches(row)) continue;
            if (head.size() > bare) head += ',';
            head += std::to_string(b.id);
        }
        if (head.size() == bare || !channel.reader || !channel.reader(change.table)) continue;
        out.push_back(frames.frame(head));
    }
    return out;
}

std::size_t Connection::channel_count() const {
    std::lock_guard lock(mutex_);
    return channels_.size();
}

}  // namespace lunavera::realtime
