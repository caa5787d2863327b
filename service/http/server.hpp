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
    int threads = 4;
    std::size_t body_limit = 1024 * 1024;             // JSON requests
    std::size_t upload_body_limit = 8 * 1024 * 1024;  // under /storage/
    std::chrono::seconds timeout{30};
    std::vector<std::string> allowed_origins;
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
