#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lunavera::auth {

// Failed sign-ins per client address and e-mail: after `max_failures` within `window_seconds`
// of the first one, further attempts for that e-mail from that address are refused until the
// window has passed. Failures from one address never refuse the same e-mail from another, so
// that nobody can lock an employee out. A success clears the count.
class SignInLimiter {
  public:
    SignInLimiter(int max_failures, std::int64_t window_seconds)
        : max_failures_(max_failures), window_seconds_(window_seconds) {}

    bool allowed(std::string_view address, std::string_view email, std::int64_t now);
    void failed(std::string_view address, std::string_view email, std::int64_t now);
    void succeeded(std::string_view address, std::string_view email);

  private:
    static std::string key(std::string_view address, std::string_view email);

    struct Entry {
        int failures = 0;
        std::int64_t window_start = 0;
    };
    static constexpr std::size_t kPruneAt = 10000;

    int max_failures_;
    std::int64_t window_seconds_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace lunavera::auth
