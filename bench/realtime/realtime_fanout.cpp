// Fan-out latency of the realtime service: a change committed through the store reaches N
// sockets subscribed as the screens subscribe. Its floor is a bare broadcast of the same frame
// to the same sockets by the same server, from one thread, with no store and no commit,
// measured in the same run (rounds alternate). A bare WebSocket echo round trip and the
// service's own heartbeat round trip are shown beside them. The first and last receipt of each
// change and the time the committing thread spends on the hand-off show where the time goes.
//   lunavera_bench_realtime [--sockets N] [--changes N] [--echoes N] [--client-threads N]

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../common/bench_service.hpp"
#include "http/router.hpp"
#include "http/server.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
namespace http = lunavera::http;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int sockets = 200;
    int changes = 100;
    int echoes = 2000;
    int client_threads = 8;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view key = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (key == "--sockets") o.sockets = value;
        if (key == "--changes") o.changes = value;
        if (key == "--echoes") o.echoes = value;
        if (key == "--client-threads") o.client_threads = std::max(1, value);
    }
    return o;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// The two kinds of round: a committed change, and the bare broadcast of its frame.
enum Kind { kChange = 0, kBroadcast = 1 };

// One subscribed socket; every frame after the join reply is a change or a broadcast of one.
struct Subscriber {
    explicit Subscriber(net::io_context& ioc) : ws(ioc) {}
    websocket::stream<tcp::socket> ws;
    beast::flat_buffer buffer;
    std::vector<double> latencies[2];  // by Kind; touched only by the socket's reading thread
    std::string frame;                 // the last one received
};

// The floor: the same frame size echoed by a bare Beast WebSocket server on loopback.
std::vector<double> echo_round_trips(int count, std::size_t frame_size) {
    net::io_context ioc;
    tcp::acceptor acceptor(ioc, {net::ip::make_address("127.0.0.1"), 0});
    const auto port = acceptor.local_endpoint().port();
    std::thread server([&] {
        tcp::socket socket(ioc);
        acceptor.accept(socket);
        socket.set_option(tcp::no_delay(true));
        websocket::stream<tcp::socket> ws(std::move(socket));
        ws.accept();
        beast::flat_buffer buffer;
        beast::error_code ec;
        while (!ec) {
            ws.read(buffer, ec);
            if (ec) break;
            ws.text(true);
            ws.write(buffer.data(), ec);
            buffer.consume(buffer.size());
        }
    });
    websocket::stream<tcp::socket> client(ioc);
    client.next_layer().connect({net::ip::make_address("127.0.0.1"), port});
    client.next_layer().set_option(tcp::no_delay(true));
    client.handshake("127.0.0.1", "/");
    const std::string frame(frame_size, 'x');
    beast::flat_buffer buffer;
    std::vector<double> rtt;
    for (int i = 0; i < count + 100; ++i) {
        auto start = Clock::now();
        client.write(net::buffer(frame));
        client.read(buffer);
        buffer.consume(buffer.size());
        if (i >= 100) rtt.push_back(micros(Clock::now() - start));  // after warm-up
    }
    client.close(websocket::close_code::normal);
    server.join();
    return rtt;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    lunavera::bench::BenchService service;
    lunavera::App& app = service.app;
    const std::string& token = service.token;
    const lunavera::auth::AuthContext& admin = service.admin;
    const std::string table_id = app.store.write(admin, [](lunavera::store::Connection& c) {
        c.exec("INSERT INTO areas (name, type, sort_order) VALUES ('A', 'Restaurant', 1)");
        auto& s = c.cached(
            "INSERT INTO tables (area_id, name, capacity, type, status) "
            "SELECT id, 'M1', 1, 'Table', 'Empty' FROM areas RETURNING id");
        s.step();
        std::string id = s.column_text(0);
        s.reset();
        return id;
    });

    // Subscribed before the routes, so it runs first after each commit: the commit time.
    std::atomic<Clock::rep> started{0};
    app.store.subscribe([&](const lunavera::store::Change&) {
        started.store(Clock::now().time_since_epoch().count());
    });
    // The service's routes, behind one that keeps the server's end of every realtime socket
    // for the bare broadcast.
    const auto service_router = lunavera::build_router(app);
    std::vector<std::shared_ptr<http::WebSocketConnection>> server_sockets;
    std::mutex server_sockets_mutex;
    http::Router router;
    router.add_websocket(
        "/realtime/v1/websocket",
        [&](const http::Request& request, std::shared_ptr<http::WebSocketConnection> socket) {
            http::Request routed = request;
            const auto* handler = service_router.match_websocket(routed);
            {
                std::lock_guard lock(server_sockets_mutex);
                server_sockets.push_back(socket);
            }
            return (*handler)(routed, std::move(socket));
        });
    http::ServerOptions server_options;
    server_options.port = 0;
    http::Server server(router, server_options);
    server.listen();
    std::thread serving([&] { server.run(); });

    // The sockets are read by several threads, so that the reader is not the bottleneck.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    for (int i = 0; i < options.client_threads; ++i) {
        contexts.push_back(std::make_unique<net::io_context>(1));
    }
    std::vector<std::unique_ptr<Subscriber>> subscribers;
    const std::string target =
        "/realtime/v1/websocket?apikey=" + app.auth.anon_key() + "&vsn=2.0.0";
    const std::string join =
        R"(["1","1","realtime:public:tables:pos","phx_join",{"config":{"broadcast":{"ack":false,)"
        R"("self":false},"presence":{"key":"","enabled":false},"private":false,)"
        R"("postgres_changes":[{"event":"*","schema":"public","table":"tables"}]},)"
        R"("access_token":")" +
        token + "\"}]";
    for (int i = 0; i < options.sockets; ++i) {
        auto s =
            std::make_unique<Subscriber>(*contexts[static_cast<std::size_t>(i) % contexts.size()]);
        s->ws.next_layer().connect({net::ip::make_address("127.0.0.1"), server.port()});
        s->ws.next_layer().set_option(tcp::no_delay(true));
        s->ws.handshake("127.0.0.1", target);
        s->ws.write(net::buffer(join));
        s->ws.read(s->buffer);  // the join reply
        s->buffer.consume(s->buffer.size());
        subscribers.push_back(std::move(s));
    }

    // The service's own websocket round trip (a heartbeat and its reply), for comparison.
    std::vector<double> heartbeat;
    {
        auto& s0 = *subscribers.front();
        const std::string frame = R"([null,"9","phoenix","heartbeat",{}])";
        for (int i = 0; i < options.echoes + 100; ++i) {
            const auto start = Clock::now();
            s0.ws.write(net::buffer(frame));
            s0.ws.read(s0.buffer);
            s0.buffer.consume(s0.buffer.size());
            if (i >= 100) heartbeat.push_back(micros(Clock::now() - start));
        }
    }

    // Each socket is read by one thread and keeps its own figures; only the count is shared.
    std::mutex mutex;
    std::condition_variable all_received;
    std::atomic<int> received{0};
    std::atomic<int> round{0};
    std::atomic<int> kind{kChange};
    constexpr int kWarmUp = 10;
    std::function<void(Subscriber&)> read_next = [&](Subscriber& s) {
        s.ws.async_read(s.buffer, [&, sp = &s](beast::error_code ec, std::size_t) {
            if (ec) return;
            const auto now = Clock::now().time_since_epoch().count();
            sp->frame = beast::buffers_to_string(sp->buffer.data());
            sp->buffer.consume(sp->buffer.size());
            if (round.load() >= kWarmUp) {
                sp->latencies[kind.load()].push_back(micros(Clock::duration(now - started.load())));
            }
            if (received.fetch_add(1) + 1 == options.sockets) {
                std::lock_guard lock(mutex);
                all_received.notify_one();
            }
            read_next(*sp);
        });
    };
    for (auto& s : subscribers) read_next(*s);
    std::vector<std::thread> reading;
    for (auto& c : contexts) reading.emplace_back([&c] { c->run(); });

    const auto wait_for_all = [&](int k) {
        std::unique_lock lock(mutex);
        if (all_received.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return received.load() == options.sockets; })) {
            return true;
        }
        std::fprintf(stderr, "round %d reached %d of %d sockets\n", k, received.load(),
                     options.sockets);
        return false;
    };

    // A committed change, then the bare broadcast of the frame it produced, round by round.
    std::vector<double> hand_off;  // the committing thread's time after the commit
    for (int k = 0; k < options.changes + kWarmUp; ++k) {
        round.store(k);
        kind.store(kChange);
        received.store(0);
        app.store.write(admin, [&](lunavera::store::Connection& c) {
            c.cached("UPDATE tables SET capacity = ? WHERE id = ?")
                .bind(1, k + 2)
                .bind(2, table_id)
                .run();
        });
        const auto returned = Clock::now().time_since_epoch().count();
        if (k >= kWarmUp) hand_off.push_back(micros(Clock::duration(returned - started.load())));
        if (!wait_for_all(k)) return 1;

        kind.store(kBroadcast);
        received.store(0);
        const auto frame = std::make_shared<const std::string>(subscribers.front()->frame);
        started.store(Clock::now().time_since_epoch().count());
        for (const auto& socket : server_sockets) socket->send_text(frame);
        if (!wait_for_all(k)) return 1;
    }
    for (auto& s : subscribers) {
        beast::error_code ec;
        s->ws.next_layer().shutdown(tcp::socket::shutdown_both, ec);
    }
    for (auto& c : contexts) c->stop();
    for (auto& t : reading) t.join();
    server_sockets.clear();
    server.stop();
    serving.join();

    const auto all_of = [&](Kind k) {
        std::vector<double> out;
        for (const auto& sub : subscribers)
            out.insert(out.end(), sub->latencies[k].begin(), sub->latencies[k].end());
        return out;
    };
    const auto latencies = all_of(kChange);
    const auto broadcast = all_of(kBroadcast);
    // Every socket gets one frame per round, so index k of each socket is round k.
    std::vector<double> first, last;
    for (std::size_t k = 0; k < static_cast<std::size_t>(options.changes); ++k) {
        double lo = 1e300, hi = 0;
        for (const auto& sub : subscribers) {
            if (k >= sub->latencies[kChange].size()) continue;
            lo = std::min(lo, sub->latencies[kChange][k]);
            hi = std::max(hi, sub->latencies[kChange][k]);
        }
        first.push_back(lo);
        last.push_back(hi);
    }
    const std::size_t frame_size = subscribers.front()->frame.size();
    const auto echo = echo_round_trips(options.echoes, frame_size);
    const double p99 = percentile(latencies, 0.99), b99 = percentile(broadcast, 0.99);
    const auto line = [](const char* what, const std::vector<double>& v, const char* note = "") {
        std::printf("  %-36s p50 %9.1f us   p99 %9.1f us%s\n", what, percentile(v, 0.50),
                    percentile(v, 0.99), note);
    };
    std::printf(
        "realtime fan-out: %d sockets x %d changes (%zu-byte frames), commit to receipt,"
        " %d client threads\n",
        options.sockets, options.changes, frame_size, options.client_threads);
    line("service, every socket", latencies);
    line("  first socket of each change", first);
    line("  last socket of each change", last);
    line("  hand-off on the committing thread", hand_off);
    line("floor: bare broadcast, every socket", broadcast, "   (same frame, sockets, server)");
    line("bare WebSocket echo RTT", echo);
    line("service heartbeat RTT", heartbeat);
    std::printf("  p99 / broadcast p99 = %.2f (goal: at most 1.5)\n", b99 > 0 ? p99 / b99 : 0.0);
    return 0;
}
