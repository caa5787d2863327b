#include "realtime/connection.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

namespace lunavera::realtime {
namespace {

namespace json = boost::json;

// Tokens of the test: "waiter" reads orders and tables, "anon" nothing, anything else is bad.
std::optional<Reader> authorize(std::string_view token) {
    if (token == "waiter") return Reader{[](std::string_view t) { return t != "payments"; }};
    if (token == "anon") return Reader{[](std::string_view) { return false; }};
    return std::nullopt;
}

Change change(std::string table, std::string type, std::string row) {
    auto r = json::parse(row).as_object();
    json::array columns{json::object{{"name", "id"}, {"type", "text"}}};
    if (type == "DELETE") return make_change(table, type, {}, r, columns, "2026-01-01T00:00:00Z");
    return make_change(table, type, r, {}, columns, "2026-01-01T00:00:00Z");
}

json::value one(const std::vector<std::string>& frames) {
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? json::value() : json::parse(frames.front());
}

std::vector<std::string> changed(const Connection& c, const Change& change) {
    ChangeFrames frames(change);
    std::vector<std::string> out;
    for (const auto& frame : c.on_change(frames)) out.push_back(*frame);
    return out;
}

constexpr const char* kJoin = R"(["1","1","realtime:dashboard-realtime","phx_join",{"config":{
  "broadcast":{"ack":false,"self":false},"presence":{"key":"","enabled":false},"private":false,
  "postgres_changes":[{"event":"*","schema":"public","table":"orders"},
  {"event":"INSERT","schema":"public","table":"order_items","filter":"order_id=eq.o7"},
  {"event":"*","schema":"public","table":"payments"}]},"access_token":"waiter"}])";

TEST(RealtimeConnection, JoinAnswersEachSubscriptionWithItsId) {
    Connection c(authorize, "anon");
    auto r = one(c.on_text(kJoin));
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
    for (const auto& k : cases) {
        auto frames = changed(c, k.change);
        if (!k.ids) {
            EXPECT_TRUE(frames.empty()) << k.change.data;
            continue;
        }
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

    // A token update with a stale join_ref is ignored; a bad token reads nothing.
    c.on_text(R"(["0","6","realtime:dashboard-realtime","access_token",{"access_token":"bad"}])");
    EXPECT_EQ(changed(c, insert).size(), 1u);
    c.on_text(R"(["1","6","realtime:dashboard-realtime","access_token",{"access_token":"bad"}])");
    EXPECT_TRUE(changed(c, insert).empty());
    c.on_text(
        R"(["1","7","realtime:dashboard-realtime","access_token",{"access_token":"waiter"}])");
    EXPECT_EQ(changed(c, insert).size(), 1u);

    // A rejoin replaces the channel: frames carry the new join_ref.
    std::string rejoin = kJoin;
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
    EXPECT_EQ(fa.front(), fb.front());
    EXPECT_NE(fa.front(), fo.front());  // another join_ref is another frame
    EXPECT_EQ(json::parse(*fo.front()).as_array()[0], "2");
}

}  // namespace
}  // namespace lunavera::realtime
