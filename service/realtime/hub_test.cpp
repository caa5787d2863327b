#include "realtime/hub.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

namespace lunavera::realtime {
namespace {

namespace json = boost::json;

class FakeSocket : public http::WebSocketConnection {
  public:
    void send_text(std::string) override {}
    void send_text(http::SharedText) override {}
    void close() override {}
};

std::optional<Reader> authorize(std::string_view token) {
    if (token == "waiter") return Reader{[](std::string_view t) { return t != "payments"; }};
    return std::nullopt;
}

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
    Peer orders, payments, idle, gone;
    orders.connection->on_text(join("orders"));
    payments.connection->on_text(join("payments"));  // joined, but may not read them
    gone.connection->on_text(join("orders"));
    for (auto* p : {&orders, &payments, &idle, &gone}) hub.add(p->connection, p->socket);

    hub.publish(change("orders", "o1"));
    hub.remove(gone.connection.get());
    hub.publish(change("payments", "p1"));
    hub.publish(change("orders", "o2"));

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
    socket.reset();
    hub.publish(change("orders", "o1"));
    EXPECT_EQ(delivered, 0);

    auto kept = std::make_shared<FakeSocket>();
    hub.add(connection, kept);
    connection.reset();
    hub.publish(change("orders", "o2"));
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(hub.size(), 0u);
}

}  // namespace
}  // namespace lunavera::realtime
