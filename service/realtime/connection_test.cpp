/*
 * Drives Connection through on_text, on_change and end_sessions, with a fixed token table as its
 * Authorize callback. Helpers build join frames, reduce a single reply to its status or refusal
 * reason, and run a change through a fresh ChangeFrames. The tests check the ids in join replies,
 * which changes reach which channel, the per-socket limits under a clock the test moves, the
 * per-caller limits through a shared CallerQuota, frame sharing across sockets, and how token
 * updates and ended sessions close channels.
 */
#include "realtime/connection.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <tuple>

namespace lunavera::realtime {
namespace {

namespace json = boost::json;

// Every change carries one text column, id, and a fixed commit time; a DELETE row goes into
// old_record and any other into record.
Change change(std::string table, std::string type, std::string row) {
    auto r = json::parse(row).as_object();
    json::array columns{json::object{{"name", "id"}, {"type", "text"}}};
    if (type == "DELETE") return make_change(table, type, {}, r, columns, "2026-01-01T00:00:00Z");
    return make_change(table, type, r, {}, columns, "2026-01-01T00:00:00Z");
}

// Records a failure unless exactly one frame came back; with none it returns a null value, on
// which as_array then throws.
json::value one(const std::vector<std::string>& frames) {
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? json::value() : json::parse(frames.front());
}

// Tokens of the test: "waiter" (user u1, session s1) reads all but payments, "cashier" (also
// s1, the same person after a role change) reads all, "other" (u2, session s2) reads all,
// "anon" nothing; anything else is bad.
std::optional<Access> authorize(std::string_view token) {
    auto all = [](std::string_view, const json::object&) { return true; };
    if (token == "waiter")
        return Access{"s1", "waiter",
                      [](std::string_view t, const json::object&) { return t != "payments"; },
                      "u1"};
    if (token == "cashier") return Access{"s1", "cashier", all, "u1"};
    if (token == "other") return Access{"s2", "waiter", all, "u2"};
    if (token == "anon")
        return Access{"", "anon", [](std::string_view, const json::object&) { return false; }, ""};
    return std::nullopt;
}

// The join_ref and the ref are both `ref`. Each binding is `*` on orders, and 0 bindings send an
// empty list, which still joins.
std::string join_frame(std::string_view ref, std::string_view topic, std::string_view token,
                       int bindings = 1) {
    std::string list;
    for (int i = 0; i < bindings; ++i) {
        list += i ? "," : "";
        list += R"({"event":"*","schema":"public","table":"orders"})";
    }
    return "[\"" + std::string(ref) + "\",\"" + std::string(ref) +
           "\",\"realtime:" + std::string(topic) +
           R"(","phx_join",{"config":{"postgres_changes":[)" + list + R"(]},"access_token":")" +
           std::string(token) + "\"}]";
}

// Yields "ok" for an ok reply, otherwise the reason of the error reply, and "" when the frame is
// not an array.
std::string status_of(const std::vector<std::string>& frames) {
    auto f = one(frames);
    if (!f.is_array()) return "";
    const auto& payload = f.as_array()[4].as_object();
    if (payload.at("status") == "ok") return "ok";
    return std::string(payload.at("response").at("reason").as_string());
}

// A fresh ChangeFrames per call, so frames are shared only within one call.
std::vector<std::string> changed(const Connection& c, const Change& change) {
    ChangeFrames frames(change);
    std::vector<std::string> out;
    for (const auto& frame : c.on_change(frames)) out.push_back(*frame);
    return out;
}

// Joined with the waiter token, its three bindings get ids 1, 2 and 3; payments is subscribed, but
// the waiter's reader refuses it.
constexpr const char* kJoin = R"(["1","1","realtime:dashboard-realtime","phx_join",{"config":{
  "broadcast":{"ack":false,"self":false},"presence":{"key":"","enabled":false},"private":false,
  "postgres_changes":[{"event":"*","schema":"public","table":"orders"},
  {"event":"INSERT","schema":"public","table":"order_items","filter":"order_id=eq.o7"},
  {"event":"*","schema":"public","table":"payments"}]},"access_token":"waiter"}])";

TEST(RealtimeConnection, JoinAnswersEachSubscriptionWithItsId) {
    Connection c(authorize, "anon");
    auto r = one(c.on_text(kJoin));
    // Only the second subscription sent a filter, so only its echo carries one.
    EXPECT_EQ(
        json::serialize(r),
        R"(["1","1","realtime:dashboard-realtime","phx_reply",{"status":"ok","response":{)"
        R"("postgres_changes":[{"event":"*","schema":"public","table":"orders","id":1},)"
        R"({"event":"INSERT","schema":"public","table":"order_items","filter":"order_id=eq.o7","id":2},)"
        R"({"event":"*","schema":"public","table":"payments","id":3}]}}])");
}

TEST(RealtimeConnection, DeliversMatchingChangesToReadableTablesOnly) {
    Connection c(authorize, "anon");
    c.on_text(kJoin);
    struct Case {
        Change change;
        const char* ids;  // nullptr: nothing delivered
    } cases[] = {
        {change("orders", "UPDATE", R"({"id":"o1"})"), "[1]"},
        {change("orders", "DELETE", R"({"id":"o1"})"), "[1]"},
        {change("order_items", "INSERT", R"({"id":"i1","order_id":"o7"})"), "[2]"},
        {change("order_items", "INSERT", R"({"id":"i2","order_id":"o8"})"), nullptr},
        {change("order_items", "UPDATE", R"({"id":"i1","order_id":"o7"})"), nullptr},
        {change("payments", "INSERT", R"({"id":"p1"})"), nullptr},  // not readable
        {change("tables", "INSERT", R"({"id":"t1"})"), nullptr},    // not subscribed
    };
    // orders UPDATE and DELETE match binding 1, the DELETE through its old_record. order_items o7
    // passes binding 2's filter and o8 fails it, while the UPDATE fails binding 2's INSERT-only
    // event. payments matches binding 3 but is refused by the reader.
    for (const auto& k : cases) {
        auto frames = changed(c, k.change);
        if (!k.ids) {
            EXPECT_TRUE(frames.empty()) << k.change.data;
            continue;
        }
        // The frame is [join_ref, null, topic, "postgres_changes", {ids, data}], with data equal
        // to the change's own serialised data.
        auto f = one(frames).as_array();
        EXPECT_EQ(f[0], "1");
        EXPECT_TRUE(f[1].is_null());
        EXPECT_EQ(f[2], "realtime:dashboard-realtime");
        EXPECT_EQ(f[3], "postgres_changes");
        EXPECT_EQ(json::serialize(f[4].at("ids")), k.ids);
        EXPECT_EQ(f[4].at("data"), json::parse(k.change.data));
    }
    auto data = json::parse(change("orders", "DELETE", R"({"id":"o1"})").data).as_object();
    EXPECT_FALSE(data.contains("record"));
    EXPECT_EQ(data.at("old_record").at("id"), "o1");
    EXPECT_TRUE(data.at("columns").is_array());
}

TEST(RealtimeConnection, HeartbeatLeaveRejoinAndTokens) {
    Connection c(authorize, "anon");
    EXPECT_EQ(one(c.on_text(R"([null,"5","phoenix","heartbeat",{}])")),
              json::parse(R"([null,"5","phoenix","phx_reply",{"status":"ok","response":{}}])"));
    c.on_text(kJoin);
    auto insert = change("orders", "INSERT", R"({"id":"o2"})");

    // A token update with a stale join_ref is ignored.
    c.on_text(R"(["0","6","realtime:dashboard-realtime","access_token",{"access_token":"bad"}])");
    // The update named join_ref "0" while the channel joined with "1", so the bad token did not
    // end it.
    EXPECT_EQ(changed(c, insert).size(), 1u);

    // A rejoin replaces the channel: frames carry the new join_ref.
    std::string rejoin = kJoin;
    // The first 9 characters are ["1","1", and replacing them makes both the join_ref and the ref
    // "8".
    rejoin.replace(0, 9, R"(["8","8",)");
    c.on_text(rejoin);
    EXPECT_EQ(one(changed(c, insert)).as_array()[0], "8");

    EXPECT_EQ(one(c.on_text(R"(["8","9","realtime:dashboard-realtime","phx_leave",{}])")),
              json::parse(R"(["8","9","realtime:dashboard-realtime","phx_reply",)"
                          R"({"status":"ok","response":{}}])"));
    EXPECT_TRUE(changed(c, insert).empty());
    EXPECT_EQ(c.channel_count(), 0u);
}

TEST(RealtimeConnection, JoinRefusals) {
    struct Case {
        const char* frame;
        const char* reason;
    } cases[] = {
        {R"(["1","1","realtime:x","phx_join",{"config":{"postgres_changes":[]},"access_token":"bad"}])",
         "Invalid token"},
        {R"(["1","1","other:x","phx_join",{}])", "unknown topic"},
        {R"(["1","1","realtime:x","phx_join",{"config":{"postgres_changes":[{"event":"TRUNCATE","schema":"public","table":"orders"}]}}])",
         "invalid postgres_changes event"},
        {R"(["1","1","realtime:x","phx_join",{"config":{"postgres_changes":[{"event":"*","schema":"auth","table":"users"}]}}])",
         "invalid postgres_changes table"},
        {R"(["1","1","realtime:x","phx_join",{"config":{"postgres_changes":[{"event":"*","schema":"public","table":"orders","filter":"id=like.x"}]}}])",
         "invalid filter"},
    };
    // A fresh Connection per case. Frames without an access_token fall back to the url token
    // "anon", which authorizes, so they fail on their topic or bindings; the first case fails on
    // its token despite an empty list.
    for (const auto& k : cases) {
        Connection c(authorize, "anon");
        auto r = one(c.on_text(k.frame)).as_array();
        EXPECT_EQ(r[3], "phx_reply");
        EXPECT_EQ(r[4].at("status"), "error") << k.frame;
        EXPECT_EQ(r[4].at("response").at("reason"), k.reason) << k.frame;
        EXPECT_EQ(c.channel_count(), 0u);
    }
}

TEST(RealtimeConnection, AJoinWithoutTokenIsTheAddressKey) {
    Connection c(authorize, "anon");
    auto r = one(c.on_text(R"(["1","1","realtime:public:tables:pos","phx_join",{"config":{
        "postgres_changes":[{"event":"*","schema":"public","table":"tables"}]}}])"));
    // With no access_token the url token "anon" authorizes the join, but its reader refuses every
    // row, so the matching update reaches nothing.
    EXPECT_EQ(r.as_array()[4].at("status"), "ok");
    EXPECT_TRUE(changed(c, change("tables", "UPDATE", R"({"id":"t1"})")).empty());
}

TEST(RealtimeConnection, SocketsWithTheSameFrameShareOneCopy) {
    Connection a(authorize, "anon"), b(authorize, "anon"), other(authorize, "anon");
    a.on_text(kJoin);
    b.on_text(kJoin);
    std::string rejoin = kJoin;
    rejoin.replace(0, 9, R"(["2","2",)");
    other.on_text(rejoin);
    const auto insert = change("orders", "INSERT", R"({"id":"o3"})");
    ChangeFrames frames(insert);
    auto fa = a.on_change(frames), fb = b.on_change(frames), fo = other.on_change(frames);
    ASSERT_EQ(fa.size(), 1u);
    ASSERT_EQ(fb.size(), 1u);
    ASSERT_EQ(fo.size(), 1u);
    // a and b each number their one orders binding 1 and share join_ref and topic, so their heads
    // are equal and they hold the same pointer.
    EXPECT_EQ(fa.front(), fb.front());
    EXPECT_NE(fa.front(), fo.front());  // another join_ref is another frame
    EXPECT_EQ(json::parse(*fo.front()).as_array()[0], "2");
}

TEST(RealtimeConnection, JoinsOverTheLimitsAreRefused) {
    auto now = std::chrono::steady_clock::time_point{};
    const Limits limits{.channels = 2, .bindings = 3, .joins_per_second = 4};
    // The clock returns `now`, so time moves only when the test advances it, and the allowance
    // starts at 4.
    Connection c(authorize, "anon", limits, nullptr, "", [&] { return now; });
    struct Step {
        std::string frame;
        const char* status;
    } steps[] = {
        {join_frame("1", "a", "waiter", 3), "ok"},
        {join_frame("2", "b", "waiter", 4), "Too many postgres_changes in one channel"},
        {join_frame("3", "b", "waiter"), "ok"},
        {join_frame("4", "c", "waiter"), "Too many channels"},
        {join_frame("5", "a", "waiter"), "ok"},  // a rejoin is no new channel
        {join_frame("6", "a", "waiter"), "Too many joins per second"},  // the fifth this second
    };
    // Step 1 spends the first of 4 joins. Step 2 is refused for its 4 bindings after spending the
    // second. Step 3 spends the third. Step 4 is refused for the channel count before spending.
    // Step 5, a rejoin of a, spends the fourth, so step 6 finds none.
    for (const auto& step : steps) EXPECT_EQ(status_of(c.on_text(step.frame)), step.status);
    EXPECT_EQ(c.channel_count(), 2u);

    // The allowance comes back with time, up to a second's worth.
    now += std::chrono::milliseconds(250);
    // 250 ms at 4 per second give back one join, which this join spends; the next finds none.
    EXPECT_EQ(status_of(c.on_text(join_frame("6", "a", "waiter"))), "ok");
    EXPECT_EQ(status_of(c.on_text(join_frame("7", "a", "waiter"))), "Too many joins per second");
    // Ten seconds would give back 40 joins, but the cap of 4 lets only four pass before the fifth
    // fails.
    now += std::chrono::seconds(10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(status_of(c.on_text(join_frame(std::to_string(8 + i), "b", "waiter"))), "ok");
    }
    EXPECT_EQ(status_of(c.on_text(join_frame("12", "b", "waiter"))), "Too many joins per second");
}

std::string filtered_join(std::string_view ref, std::string_view topic, std::string_view filter) {
    return "[\"" + std::string(ref) + "\",\"" + std::string(ref) +
           "\",\"realtime:" + std::string(topic) +
           R"(","phx_join",{"config":{"postgres_changes":[{"event":"*","schema":"public",)"
           R"("table":"orders","filter":")" +
           std::string(filter) + R"("}]},"access_token":"waiter"}])";
}

std::string in_list(int values) {
    std::string filter = "status=in.(";
    // Example: in_list(3) is "status=in.(v0,v1,v2)".
    for (int i = 0; i < values; ++i) filter += (i ? ",v" : "v") + std::to_string(i);
    return filter + ")";
}

// An oversized filter is refused at its join; the socket keeps its other channels.
TEST(RealtimeConnection, FiltersOverTheBoundsAreRefused) {
    Connection c(authorize, "anon");
    ASSERT_EQ(status_of(c.on_text(filtered_join("1", "kept", in_list(100)))), "ok");
    struct Case {
        std::string filter;
        const char* status;
    } cases[] = {
        {in_list(101), "Too many values in one in() filter (at most 100)"},
        {in_list(25000), "Filter too long (at most 4096 bytes)"},
        {"status=eq." + std::string(4086, 'x'), "ok"},
        {"status=eq." + std::string(4087, 'x'), "Filter too long (at most 4096 bytes)"},
    };
    // in_list(101) is about 400 bytes, under the length bound, so its value count refuses it;
    // in_list(25000) exceeds 4096 bytes and is refused before parsing. "status=eq." is 10 bytes,
    // so 4086 x's make exactly 4096 and join, and 4087 are one byte over.
    for (const auto& k : cases) {
        EXPECT_EQ(status_of(c.on_text(filtered_join("2", "more", k.filter))), k.status);
    }
    // kept, plus "more" joined by the 4096-byte filter.
    EXPECT_EQ(c.channel_count(), 2u);
    // v99 is in kept's list v0..v99 and more's eq filter fails, so only kept receives the frame.
    auto frames = changed(c, change("orders", "UPDATE", R"({"id":"o1","status":"v99"})"));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(one(frames).as_array()[2], "realtime:kept");
}

// One user's channels and subscriptions are counted across all its sockets; the anonymous key's
// under the socket's address. A leave, a closed socket or a rejoin gives its share back.
TEST(RealtimeConnection, ACallerIsBoundedAcrossSockets) {
    // One quota shared by every socket below; each socket's address defaults to 10.0.0.1.
    auto quota = std::make_shared<CallerQuota>(CallerLimits{.channels = 3, .subscriptions = 5});
    auto socket = [&](std::string address = "10.0.0.1") {
        return std::make_unique<Connection>(authorize, "anon", Limits{}, quota, address);
    };
    auto first = socket(), second = socket();
    // For user u1: a with 2 gives 1 channel and 2 subscriptions, and b with 2 gives 2 and 4. c
    // with 2 would make 6 subscriptions, but c with 1 reaches 3 and 5. d with 0 bindings would be
    // a fourth channel.
    EXPECT_EQ(status_of(first->on_text(join_frame("1", "a", "waiter", 2))), "ok");
    EXPECT_EQ(status_of(second->on_text(join_frame("1", "b", "waiter", 2))), "ok");
    EXPECT_EQ(status_of(second->on_text(join_frame("2", "c", "waiter", 2))),
              "Too many postgres_changes for one user (at most 5)");
    EXPECT_EQ(status_of(second->on_text(join_frame("3", "c", "waiter", 1))), "ok");
    EXPECT_EQ(status_of(first->on_text(join_frame("2", "d", "waiter", 0))),
              "Too many channels for one user (at most 3)");
    // another user, and the anonymous key, have their own
    EXPECT_EQ(status_of(first->on_text(join_frame("3", "e", "other", 3))), "ok");
    EXPECT_EQ(status_of(first->on_text(join_frame("4", "f", "anon", 3))), "ok");
    EXPECT_EQ(status_of(socket("10.0.0.2")->on_text(join_frame("1", "g", "anon", 3))), "ok");
    EXPECT_EQ(status_of(socket("10.0.0.1")->on_text(join_frame("1", "g", "anon", 3))),
              "Too many postgres_changes for one user (at most 5)");
    // a rejoin at the bound replaces its own share
    EXPECT_EQ(status_of(second->on_text(join_frame("4", "b", "waiter", 2))), "ok");
    // The rejoin of b with 2 replaced its share and kept u1 at 3 and 5. With 3 it would reach 6,
    // so b keeps its previous join.
    EXPECT_EQ(status_of(second->on_text(join_frame("5", "b", "waiter", 3))),
              "Too many postgres_changes for one user (at most 5)");
    second->on_text(R"(["4","6","realtime:b","phx_leave",{}])");
    // The leave of b left u1 at 2 channels and 3 subscriptions, so h with 2 fits at 3 and 5.
    EXPECT_EQ(status_of(first->on_text(join_frame("5", "h", "waiter", 2))), "ok");
    first.reset();
    // Destroying first ended a, h, e and f, leaving u1 only c (1 channel, 1 subscription) and the
    // address nothing; so i reaches 2 and 5, and j's 5 anonymous subscriptions fit.
    EXPECT_EQ(status_of(second->on_text(join_frame("7", "i", "waiter", 4))), "ok");
    EXPECT_EQ(status_of(second->on_text(join_frame("8", "j", "anon", 5))), "ok");
}

TEST(RealtimeConnection, ATokenOfAUserAtTheBoundEndsTheChannel) {
    auto quota = std::make_shared<CallerQuota>(CallerLimits{.channels = 1, .subscriptions = 5});
    Connection c(authorize, "anon", Limits{}, quota, "10.0.0.1");
    EXPECT_EQ(status_of(c.on_text(join_frame("1", "a", "waiter"))), "ok");
    EXPECT_EQ(status_of(c.on_text(join_frame("2", "b", "other"))), "ok");
    // a belongs to u1, and the token moves it to u2, who already holds b at a limit of one
    // channel, so a is ended with the quota's reason.
    auto frames = c.on_text(R"(["1","3","realtime:a","access_token",{"access_token":"other"}])");
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(json::parse(frames[0]).as_array()[4].at("message"),
              "Too many channels for one user (at most 1)");
    EXPECT_EQ(c.channel_count(), 1u);
    // the waiter's share went with it
    EXPECT_EQ(status_of(c.on_text(join_frame("4", "c", "waiter"))), "ok");
}

// The frames that end a channel: a system message with the reason, then phx_close with the
// channel's join_ref (the client ignores a close of another join).
void expect_ended(const std::vector<std::string>& frames, std::string_view topic,
                  std::string_view join_ref, std::string_view why) {
    // The system frame comes first and the close second; in both, slot 0 is the join_ref, slot 2
    // the topic and slot 3 the event.
    ASSERT_EQ(frames.size(), 2u);
    const auto text = [](const json::value& v) { return std::string(v.as_string()); };
    auto system = json::parse(frames[0]).as_array();
    auto close = json::parse(frames[1]).as_array();
    EXPECT_EQ(text(system[0]), join_ref);
    EXPECT_EQ(text(system[2]), topic);
    EXPECT_EQ(text(system[3]), "system");
    EXPECT_EQ(text(system[4].at("status")), "error");
    EXPECT_EQ(text(system[4].at("message")), why);
    EXPECT_EQ(text(close[0]), join_ref);
    EXPECT_EQ(text(close[2]), topic);
    EXPECT_EQ(text(close[3]), "phx_close");
}

TEST(RealtimeConnection, ChannelsOfAnEndedSessionEnd) {
    Connection c(authorize, "anon");
    c.on_text(join_frame("1", "kitchen", "waiter"));
    c.on_text(join_frame("2", "tables", "other"));
    c.on_text(join_frame("3", "public", "anon"));
    EXPECT_TRUE(c.end_sessions({"s9"}).empty());
    // Only kitchen was joined under s1; tables under s2 and public under the anonymous key's empty
    // session remain.
    expect_ended(c.end_sessions({"s1"}), "realtime:kitchen", "1", "Session ended");
    EXPECT_EQ(c.channel_count(), 2u);
    // The anonymous channel also matches orders, but its reader refuses the row.
    EXPECT_EQ(changed(c, change("orders", "INSERT", R"({"id":"o1"})")).size(), 1u);  // s2's
    EXPECT_TRUE(c.end_sessions({""}).empty());  // the anonymous key has no session
}

TEST(RealtimeConnection, TokenUpdates) {
    const auto payment = change("payments", "INSERT", R"({"id":"p1"})");
    const auto update = [](std::string_view ref, std::string_view topic, std::string_view token) {
        return "[\"" + std::string(ref) + "\",\"9\",\"realtime:" + std::string(topic) +
               R"(","access_token",{"access_token":")" + std::string(token) + "\"}]";
    };
    {
        // A token that no longer verifies ends its channel only.
        Connection c(authorize, "anon");
        c.on_text(join_frame("1", "a", "waiter"));
        c.on_text(join_frame("2", "b", "waiter"));
        // The update names a's join_ref "1"; b shares the session but keeps going.
        expect_ended(c.on_text(update("1", "a", "bad")), "realtime:a", "1", "Invalid token");
        EXPECT_EQ(c.channel_count(), 1u);
    }
    {
        // A role change under the same session re-checks every channel of that session.
        Connection c(authorize, "anon");
        // Each channel subscribes only to payments; a and b use the waiter token under s1, c the
        // other token under s2.
        for (const auto& [ref, topic, token] :
             {std::tuple{"1", "a", "waiter"}, {"2", "b", "waiter"}, {"3", "c", "other"}}) {
            c.on_text(std::string(R"([")") + ref + R"(",")" + ref + R"(","realtime:)" + topic +
                      R"(","phx_join",{"config":{"postgres_changes":[{"event":"*",)"
                      R"("schema":"public","table":"payments"}]},"access_token":")" +
                      token + "\"}]");
        }
        EXPECT_EQ(changed(c, payment).size(), 1u);  // only s2's channel reads payments
        // cashier shares session s1 with a different role, so a and b both take its reader, which
        // reads payments; no frames are sent back.
        EXPECT_TRUE(c.on_text(update("1", "a", "cashier")).empty());
        EXPECT_EQ(changed(c, payment).size(), 3u);
        // The same role again changes only the channel it was sent to.
        EXPECT_TRUE(c.on_text(update("3", "c", "anon")).empty());
        // The anon token's session is empty, so it takes the other branch and replaces only c's
        // access, whose reader refuses every row.
        EXPECT_EQ(changed(c, payment).size(), 2u);
    }
}

}  // namespace
}  // namespace lunavera::realtime
