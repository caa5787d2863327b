#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace lunavera::http {

// Caps on open connections, in all and per client address.
struct ConnectionCaps {
    std::size_t total;
    std::size_t per_address;
};

// The caps to use: those configured, else (0) from the open-file limit, keeping room for the
// service's own files, with no address allowed more than half of them.
ConnectionCaps connection_caps(std::size_t total, std::size_t per_address,
                               std::size_t open_file_limit);

// Counts open connections; one over a cap is not admitted.
class ConnectionLimits {
  public:
    explicit ConnectionLimits(ConnectionCaps caps) : caps_(caps) {}

    // Holds one admitted connection until it is destroyed; moves with the socket.
    class Slot {
      public:
        Slot(ConnectionLimits& limits, std::string address)
            : limits_(&limits), address_(std::move(address)) {}
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        ~Slot();

      private:
        ConnectionLimits* limits_;
        std::string address_;
    };

    std::optional<Slot> admit(const std::string& address);
    std::size_t open() const;

  private:
    void release(const std::string& address);

    const ConnectionCaps caps_;
    mutable std::mutex mutex_;
    std::size_t open_ = 0;
    std::unordered_map<std::string, std::size_t> by_address_;
};

}  // namespace lunavera::http
