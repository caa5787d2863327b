#pragma once
// The channel side of one realtime socket: joins with postgres_changes subscriptions,
// heartbeats, token updates and leaves, and which change frames the socket receives.
// Free of any transport; thread-safe (frames come from the socket, changes from the feed).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "realtime/change.hpp"
#include "realtime/frame.hpp"
#include "realtime/row_filter.hpp"

namespace lunavera::realtime {

// Whether the holder of a token may read a table; nullopt from Authorize means a bad token.
using Reader = std::function<bool(std::string_view table)>;
using Authorize = std::function<std::optional<Reader>(std::string_view token)>;

using SharedFrame = std::shared_ptr<const std::string>;

// The frames of one change, each built once and shared by every socket that receives the
// same one (same join_ref, topic and subscription ids). Used by one thread.
class ChangeFrames {
  public:
    explicit ChangeFrames(const Change& change) : change_(change) {}
    explicit ChangeFrames(Change&&) = delete;  // holds the change by reference
    const Change& change() const { return change_; }
    // `head` is the frame up to its data: [join_ref,null,topic,"postgres_changes",{"ids":[..],
    SharedFrame frame(const std::string& head);

  private:
    const Change& change_;
    std::unordered_map<std::string, SharedFrame> frames_;
};

class Connection {
  public:
    // `url_token` is the apikey of the socket's address, used by joins that carry no
    // access token (nobody signed in).
    Connection(Authorize authorize, std::string url_token);

    // Frames to send back for one received text frame (possibly none).
    std::vector<std::string> on_text(std::string_view text);

    // The frames this socket receives for a change: one per joined channel with a matching
    // subscription whose token may read the table.
    std::vector<SharedFrame> on_change(ChangeFrames& frames) const;

    std::size_t channel_count() const;

  private:
    struct Binding {
        std::string event;  // "*", "INSERT", "UPDATE" or "DELETE"
        std::string table;
        std::optional<RowFilter> filter;
        std::int64_t id;
    };
    struct Channel {
        std::optional<std::string> join_ref;
        std::vector<Binding> bindings;
        Reader reader;
        std::string head;  // [join_ref,null,topic,"postgres_changes",{"ids":[
    };

    std::string join(const Frame& frame);
    Reader reader_for(std::string_view token) const;

    Authorize authorize_;
    std::string url_token_;
    mutable std::mutex mutex_;
    std::map<std::string, Channel> channels_;  // by topic
    std::int64_t next_id_ = 1;
};

}  // namespace lunavera::realtime
