#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http/cors.hpp"
#include "http/router.hpp"

namespace lunavera::http {

struct ServerOptions {
    std::string host = "127.0.0.1";
    unsigned short port = 54321;  // 0 picks a free port
    // Network threads: they only read, write and deliver, the answers are made on the workers.
    // Two keep that going while one waits (for the store's write lock, say) and wake each other
    // far less often than more would.
    int threads = 2;
    std::size_t body_limit = 1024 * 1024;             // JSON requests
    std::size_t upload_body_limit = 8 * 1024 * 1024;  // under /storage/
    std::chrono::seconds timeout{30};
    std::vector<std::string> allowed_origins;
    // Requests are answered on `workers` threads. One caller has `requests_per_caller` of them
    // at once, and more while `reserved_workers` stay idle for the others; `caller` names the
    // caller of a request (default: its address).
    int workers = 8;
    int requests_per_caller = 2;
    int reserved_workers = 2;
    std::function<std::string(const Request&)> caller;
    // Open connections, in all and per client address; 0 takes them from the open-file limit.
    std::size_t max_connections = 0;
    std::size_t max_connections_per_address = 0;
    // A websocket whose unsent frames pass this many bytes, or whose write has not moved for
    // this long, is not reading: it is closed (its client reconnects).
    std::size_t websocket_queue_limit = 4 * 1024 * 1024;
    std::chrono::seconds websocket_write_stall{30};
};

// The HTTP and websocket server: one listener, a session per connection (keep-alive, body
// limits answered 413, timeouts), websocket upgrades on the same port, clean stop on
// SIGINT/SIGTERM.
class Server {
  public:
    Server(const Router& router, ServerOptions options);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    // Binds the listening socket; after this port() is the real port.
    void listen();
    unsigned short port() const;
    // Runs fn every period on the server's threads until the server stops.
    void every(std::chrono::milliseconds period, std::function<void()> fn);
    // Serves until stop() or SIGINT/SIGTERM; in-flight requests are finished first.
    void run();
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lunavera::http
