#pragma once
// What one caller holds across all its realtime sockets: channels and postgres_changes
// subscriptions, each change being matched against every subscription. A caller is a
// signed-in user, else the address of the socket. Thread-safe.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>

namespace lunavera::realtime {

// Far above what an honest venue holds: ten terminals on one account with every screen open
// hold about 70 channels and 120 subscriptions.
struct CallerLimits {
    std::size_t channels = 500;
    std::size_t subscriptions = 1000;
};

class CallerQuota {
  public:
    // One channel's share of its caller's quota, given back when it goes.
    class Hold {
      public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold();
        const std::string& caller() const { return caller_; }

      private:
        friend class CallerQuota;
        void release();
        CallerQuota* quota_ = nullptr;
        std::string caller_;
        std::size_t subscriptions_ = 0;
    };

    explicit CallerQuota(CallerLimits limits = {}) : limits_(limits) {}
    CallerQuota(const CallerQuota&) = delete;
    CallerQuota& operator=(const CallerQuota&) = delete;

    // A channel with this many subscriptions, or the reason it is refused. `replacing` is the
    // hold of the channel it takes the place of (a rejoin), counted as already given back.
    // The quota must outlive the hold.
    std::variant<Hold, std::string> take(const std::string& caller, std::size_t subscriptions,
                                         const Hold* replacing = nullptr);

  private:
    struct Held {
        std::size_t channels = 0;
        std::size_t subscriptions = 0;
    };
    void give_back(const std::string& caller, std::size_t subscriptions);

    CallerLimits limits_;
    std::mutex mutex_;
    std::map<std::string, Held, std::less<>> held_;
};

}  // namespace lunavera::realtime
