#include "auth/sign_in_limiter.hpp"

#include <cctype>

namespace lunavera::auth {

std::string SignInLimiter::key(std::string_view address, std::string_view email) {
    // A line break cannot be part of an address, so no two pairs make the same key.
    std::string out(address);
    out += '\n';
    for (const char c : email) {
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool SignInLimiter::allowed(std::string_view address, std::string_view email, std::int64_t now) {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(key(address, email));
    if (it == entries_.end()) return true;
    if (now - it->second.window_start >= window_seconds_) {
        entries_.erase(it);
        return true;
    }
    return it->second.failures < max_failures_;
}

void SignInLimiter::failed(std::string_view address, std::string_view email, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // Made-up e-mails must not grow the table without end: drop windows that have passed.
    if (entries_.size() >= kPruneAt) {
        std::erase_if(entries_, [&](const auto& entry) {
            return now - entry.second.window_start >= window_seconds_;
        });
    }
    auto& entry = entries_[key(address, email)];
    if (entry.failures == 0 || now - entry.window_start >= window_seconds_) {
        entry.failures = 0;
        entry.window_start = now;
    }
    ++entry.failures;
}

void SignInLimiter::succeeded(std::string_view address, std::string_view email) {
    std::lock_guard lock(mutex_);
    entries_.erase(key(address, email));
}

}  // namespace lunavera::auth
