#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include "http/router.hpp"
#include "http/server.hpp"

namespace lunavera::http {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

class Silent : public WebSocketListener {
  public:
    void on_text(std::string_view) override {}
    void on_close() override {}
};

std::string numbered(char tag, int k) {
    std::string text(1, tag);
    text += std::to_string(k);
    return text;
}

// Frames handed over in many batches, by several threads and both ways of sending, reach each
// socket whole and in the order each sender handed them over.
TEST(WebSocketSend, EachSocketGetsItsFramesInOrder) {
    constexpr int kSockets = 6, kFrames = 300;
    std::mutex mutex;
    std::vector<std::shared_ptr<WebSocketConnection>> sockets;
    Router router;
    router.add_websocket("/ws", [&](const Request&, std::shared_ptr<WebSocketConnection> socket) {
        std::lock_guard lock(mutex);
        sockets.push_back(std::move(socket));
        return std::make_shared<Silent>();
    });
    ServerOptions options;
    options.port = 0;
    Server server(router, options);
    server.listen();
    std::thread serving([&] { server.run(); });

    net::io_context ioc;
    std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> clients;
    for (int i = 0; i < kSockets; ++i) {
        auto c = std::make_unique<websocket::stream<tcp::socket>>(ioc);
        c->next_layer().connect({net::ip::make_address("127.0.0.1"), server.port()});
        c->handshake("127.0.0.1", "/ws");
        clients.push_back(std::move(c));
    }
    // The route has run for each once its handshake is answered.
    std::vector<std::shared_ptr<WebSocketConnection>> all;
    {
        std::lock_guard lock(mutex);
        all = sockets;
    }
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kSockets));

    // Batches from one thread, each frame shared by every socket; a second thread sends its
    // own numbered frames one by one to the first socket.
    std::thread second([&] {
        for (int k = 0; k < kFrames; ++k) all.front()->send_text(numbered('b', k));
    });
    for (int k = 0; k < kFrames; ++k) {
        auto text = std::make_shared<const std::string>(numbered('a', k));
        std::vector<Outgoing> batch;
        for (const auto& s : all) batch.push_back({s, text});
        send_all(std::move(batch));
    }
    second.join();

    for (int i = 0; i < kSockets; ++i) {
        int next_a = 0, next_b = 0;
        const int expected = i == 0 ? 2 * kFrames : kFrames;
        beast::flat_buffer buffer;
        for (int n = 0; n < expected; ++n) {
            clients[static_cast<std::size_t>(i)]->read(buffer);
            const std::string text = beast::buffers_to_string(buffer.data());
            buffer.consume(buffer.size());
            int& next = text[0] == 'a' ? next_a : next_b;
            ASSERT_EQ(text, numbered(text[0], next)) << "socket " << i;
            ++next;
        }
        EXPECT_EQ(next_a, kFrames);
        EXPECT_EQ(next_b, i == 0 ? kFrames : 0);
    }
    for (auto& c : clients) c->close(websocket::close_code::normal);
    // Sockets live on the server's io_context: none may outlive it.
    all.clear();
    sockets.clear();
    server.stop();
    serving.join();
}

class Closing : public WebSocketListener {
  public:
    explicit Closing(std::promise<void>& closed) : closed_(closed) {}
    void on_text(std::string_view) override {}
    void on_close() override { closed_.set_value(); }

  private:
    std::promise<void>& closed_;
};

// A socket whose client never reads is closed, by its queue of unsent frames or by a write
// that does not finish, and the sockets that read go on receiving.
TEST(WebSocketSend, ASocketThatDoesNotReadIsClosed) {
    struct Case {
        const char* name;
        std::size_t queue_limit;
        std::chrono::seconds write_stall;
    };
    for (const auto& c : {Case{"queue bound", 256 * 1024, std::chrono::seconds(600)},
                          Case{"write stall", 1024 * 1024 * 1024, std::chrono::seconds(1)}}) {
        std::promise<void> closed;
        std::vector<std::shared_ptr<WebSocketConnection>> sockets;
        Router router;
        router.add_websocket("/ws", [&](const Request&, std::shared_ptr<WebSocketConnection> s) {
            sockets.push_back(std::move(s));
            return sockets.size() == 1
                       ? std::shared_ptr<WebSocketListener>(std::make_shared<Closing>(closed))
                       : std::make_shared<Silent>();
        });
        ServerOptions options;
        options.port = 0;
        options.threads = 1;  // the route's vector is filled by one thread
        options.websocket_queue_limit = c.queue_limit;
        options.websocket_write_stall = c.write_stall;
        Server server(router, options);
        server.listen();
        std::thread serving([&] { server.run(); });

        net::io_context ioc;
        std::vector<std::unique_ptr<websocket::stream<tcp::socket>>> clients;
        for (int i = 0; i < 2; ++i) {
            auto client = std::make_unique<websocket::stream<tcp::socket>>(ioc);
            client->next_layer().open(tcp::v4());
            client->next_layer().set_option(net::socket_base::receive_buffer_size(4096));
            client->next_layer().connect({net::ip::make_address("127.0.0.1"), server.port()});
            client->handshake("127.0.0.1", "/ws");
            clients.push_back(std::move(client));
        }
        auto closing = closed.get_future();
        const auto frame = std::make_shared<const std::string>(64 * 1024, 'x');
        int sent = 0;
        // Far more than the kernel's buffers and the queue bound hold.
        while (closing.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
               sent < 2000) {
            sockets.front()->send_text(frame);
            if (++sent % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(closing.wait_for(std::chrono::seconds(30)), std::future_status::ready) << c.name;

        sockets.back()->send_text(std::string("still here"));
        beast::flat_buffer buffer;
        clients.back()->read(buffer);
        EXPECT_EQ(beast::buffers_to_string(buffer.data()), "still here") << c.name;
        clients.back()->close(websocket::close_code::normal);
        sockets.clear();
        server.stop();
        serving.join();
    }
}

}  // namespace
}  // namespace lunavera::http
