#pragma once
// The channel side of one realtime socket: joins with postgres_changes subscriptions,
// heartbeats, token updates and leaves, and which change frames the socket receives.
// Free of any transport; thread-safe (frames come from the socket, changes from the feed).

#include <boost/json/object.hpp>
#include <chrono>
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

#include "realtime/caller_quota.hpp"
#include "realtime/change.hpp"
#include "realtime/frame.hpp"
#include "realtime/row_filter.hpp"

namespace lunavera::realtime {

// May the holder of a token read this row of this table (checked for every change).
using Reader = std::function<bool(std::string_view table, const boost::json::object& row)>;

// What one token may read, as decided when it was presented.
struct Access {
    std::string session;  // its sign-in session; empty for the anonymous key
    std::string role;     // a token update that changes it re-checks every channel
    Reader reader;
    std::string user;  // the signed-in user; empty for the anonymous key
};

// nullopt means a bad, expired or ended token.
using Authorize = std::function<std::optional<Access>(std::string_view token)>;

// Bounds on what one socket may ask for, since every change is matched per channel and
// binding. In line with the hosted service's defaults.
struct Limits {
    std::size_t channels = 100;        // joined at once
    std::size_t bindings = 100;        // postgres_changes of one channel
    double joins_per_second = 100;     // sustained; a burst may use a second's worth at once
    std::size_t filter_values = 100;   // in one in() list
    std::size_t filter_length = 4096;  // bytes of one filter
};

using Clock = std::function<std::chrono::steady_clock::time_point()>;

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
    // access token (nobody signed in). Channels count against `quota` (when given) under
    // their user, or under `address` when joined with the anonymous key.
    Connection(Authorize authorize, std::string url_token, Limits limits = {},
               std::shared_ptr<CallerQuota> quota = nullptr, std::string address = {},
               Clock clock = std::chrono::steady_clock::now);

    // Frames to send back for one received text frame (possibly none).
    std::vector<std::string> on_text(std::string_view text);
    // The frames this socket receives for a change: one per joined channel with a matching
    // subscription whose token may read the row.
    std::vector<SharedFrame> on_change(ChangeFrames& frames) const;
    // Ends every channel joined with a token of one of these sessions (they were signed
    // out); the frames tell the client.
    std::vector<std::string> end_sessions(const std::vector<std::string>& sessions);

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
        Access access;
        std::string head;  // [join_ref,null,topic,"postgres_changes",{"ids":[
        CallerQuota::Hold hold;
    };
    using Channels = std::map<std::string, Channel>;  // by topic

    std::string join(const Frame& frame);
    std::vector<std::string> update_token(const Frame& frame);
    bool take_join();
    std::string caller_of(const Access& access) const;
    // Removes the channel and adds the frames that tell the client why.
    void end(Channels::iterator it, std::string_view why, std::vector<std::string>& out);

    Authorize authorize_;
    std::string url_token_;
    Limits limits_;
    std::shared_ptr<CallerQuota> quota_;  // outlives the channels' holds
    std::string address_;
    Clock clock_;
    mutable std::mutex mutex_;
    Channels channels_;
    std::int64_t next_id_ = 1;
    double join_allowance_;
    std::chrono::steady_clock::time_point allowance_at_;
};

}  // namespace lunavera::realtime
