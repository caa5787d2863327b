/*
 * Exercises Hub with fake sockets that discard writes and with deliver callbacks that record what
 * was handed over. The tests check per-socket order, read permission, dropped sockets and
 * connections, a join reply racing a concurrent change, and session endings. authorize grants one
 * token, session s1, every table but payments; join builds a phx_join frame for one table with
 * that token.
 */
#include "realtime/hub.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <mutex>
#include <thread>

namespace lunavera::realtime {
namespace {

namespace json = boost::json;

class FakeSocket : public http::WebSocketConnection {
  public:
    void send_text(std::string) override {}
    void send_text(http::SharedText) override {}
    void close() override {}
};

std::optional<Access> authorize(std::string_view token) {
    if (token == "waiter")
        return Access{"s1", "waiter",
                      [](std::string_view t, const json::object&) { return t != "payments"; },
                      "u1"};
    return std::nullopt;
}

// Builds an INSERT with one text id column, so each delivered frame can be identified by
// payload.data.record.id.
Change change(std::string table, std::string id) {
    json::array columns{json::object{{"name", "id"}, {"type", "text"}}};
    return make_change(std::move(table), "INSERT", json::object{{"id", std::move(id)}}, {}, columns,
                       "2026-01-01T00:00:00Z");
}

std::string join(std::string_view table) {
    return R"(["1","1","realtime:t","phx_join",{"config":{"postgres_changes":[)"
           R"({"event":"*","schema":"public","table":")" +
           std::string(table) + R"("}]},"access_token":"waiter"}])";
}

struct Received {
    const http::WebSocketConnection* socket;
    std::string id;
};

TEST(RealtimeHub, DeliversEachChangeToItsReadersInCommitOrder) {
    std::vector<Received> got;
    Hub hub([&](std::vector<http::Outgoing> frames) {
        for (const auto& f : frames) {
            auto frame = json::parse(*f.text).as_array();
            got.push_back({f.socket.get(),
                           std::string(frame[4].at("data").at("record").at("id").as_string())});
        }
    });
    struct Peer {
        std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>();
        std::shared_ptr<Connection> connection = std::make_shared<Connection>(authorize, "");
    };
    // idle never joins, so it must receive nothing; gone joins orders and is removed after the
    // first publish.
    Peer orders, payments, idle, gone;
    orders.connection->on_text(join("orders"));
    payments.connection->on_text(join("payments"));  // joined, but may not read them
    gone.connection->on_text(join("orders"));
    for (auto* p : {&orders, &payments, &idle, &gone}) hub.add(p->connection, p->socket);

    hub.publish(change("orders", "o1"));
    hub.remove(gone.connection.get());
    hub.publish(change("payments", "p1"));
    hub.publish(change("orders", "o2"));

    // Three frames are expected. o1 goes to orders and gone, p1 goes to nobody because payments is
    // refused, and o2 goes only to orders because gone was removed.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].socket, orders.socket.get());
    EXPECT_EQ(got[0].id, "o1");
    EXPECT_EQ(got[1].socket, gone.socket.get());  // before its removal
    EXPECT_EQ(got[1].id, "o1");
    EXPECT_EQ(got[2].socket, orders.socket.get());
    EXPECT_EQ(got[2].id, "o2");
}

TEST(RealtimeHub, ClosedSocketsAndDroppedConnectionsReceiveNothing) {
    int delivered = 0;
    Hub hub(
        [&](std::vector<http::Outgoing> frames) { delivered += static_cast<int>(frames.size()); });
    auto connection = std::make_shared<Connection>(authorize, "");
    connection->on_text(join("orders"));
    auto socket = std::make_shared<FakeSocket>();
    hub.add(connection, socket);
    // Dropping the only owner expires the weak socket, so the entry is skipped even though its
    // connection still lives.
    socket.reset();
    hub.publish(change("orders", "o1"));
    EXPECT_EQ(delivered, 0);

    auto kept = std::make_shared<FakeSocket>();
    hub.add(connection, kept);
    // With the connection gone as well, both entries are pruned on the next publish and size
    // reports 0.
    connection.reset();
    hub.publish(change("orders", "o2"));
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(hub.size(), 0u);
}

// What one socket was handed, in order: the event of each frame.
struct Recorder {
    std::mutex mutex;
    std::vector<std::string> events;
    // The callback captures this, so the Recorder must outlive any Hub that uses it.
    Hub::Deliver deliver() {
        return [this](std::vector<http::Outgoing> frames) {
            std::lock_guard lock(mutex);
            for (const auto& f : frames) {
                events.push_back(std::string(json::parse(*f.text).as_array()[3].as_string()));
            }
        };
    }
};

TEST(RealtimeHub, AChangeCommittedDuringAJoinFollowsItsReply) {
    Recorder recorder;
    Hub hub(recorder.deliver());
    const auto insert = change("orders", "o1");
    std::thread committing;
    // The change is published from another thread while the join is being decided.
    auto connection = std::make_shared<Connection>(
        [&](std::string_view token) {
            // The publish starts while the join is being authorized inside receive, which holds
            // order_, so it waits until the reply has been delivered.
            committing = std::thread([&] { hub.publish(insert); });
            return authorize(token);
        },
        "");
    auto socket = std::make_shared<FakeSocket>();
    hub.add(connection, socket);
    // The socket is added first, so the racing publish finds the connection once the join is
    // answered.
    hub.receive(*connection, socket, join("orders"));
    committing.join();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"phx_reply", "postgres_changes"}));
}

TEST(RealtimeHub, AnEndedSessionEndsItsChannelsOnEverySocket) {
    Recorder recorder;
    Hub hub(recorder.deliver());
    std::vector<std::shared_ptr<Connection>> connections;
    std::vector<std::shared_ptr<FakeSocket>> sockets;
    for (int i = 0; i < 2; ++i) {
        connections.push_back(std::make_shared<Connection>(authorize, ""));
        sockets.push_back(std::make_shared<FakeSocket>());
        hub.add(connections.back(), sockets.back());
        hub.receive(*connections.back(), sockets.back(), join("orders"));
    }
    // Each socket gets its join reply, then a system frame and phx_close for session s1; the later
    // change reaches neither socket because both channels have ended.
    hub.end_sessions({"s1"});
    hub.publish(change("orders", "o1"));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"phx_reply", "phx_reply", "system",
                                                         "phx_close", "system", "phx_close"}));
}

}  // namespace
}  // namespace lunavera::realtime
