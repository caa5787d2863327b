/*
 * Counts, per caller, the channels and postgres_changes subscriptions held across every socket
 * that shares one CallerQuota, all under one mutex. take checks a new channel against the limits
 * and, on success, returns a Hold that records the caller and its subscription count. The Hold
 * gives that share back through give_back when it is destroyed, released or move-assigned over.
 * Moving a Hold clears the source's quota pointer, so the moved-from Hold gives nothing back.
 */
#include "realtime/caller_quota.hpp"

#include <utility>

namespace lunavera::realtime {

CallerQuota::Hold::Hold(Hold&& other) noexcept
    : quota_(std::exchange(other.quota_, nullptr)),
      caller_(std::move(other.caller_)),
      subscriptions_(other.subscriptions_) {}

CallerQuota::Hold& CallerQuota::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        // Gives back this hold's own share before taking over the other's, so a channel whose hold
        // is replaced stops counting its old share.
        release();
        quota_ = std::exchange(other.quota_, nullptr);
        caller_ = std::move(other.caller_);
        subscriptions_ = other.subscriptions_;
    }
    return *this;
}

CallerQuota::Hold::~Hold() { release(); }

void CallerQuota::Hold::release() {
    // The exchange clears quota_ first, so the destructor after an earlier release gives nothing
    // back twice.
    if (auto* quota = std::exchange(quota_, nullptr)) quota->give_back(caller_, subscriptions_);
}

std::variant<CallerQuota::Hold, std::string> CallerQuota::take(const std::string& caller,
                                                               std::size_t subscriptions,
                                                               const Hold* replacing) {
    std::lock_guard lock(mutex_);
    // operator[] inserts a zero entry for a new caller; a refusal below erases it again, so a
    // refused caller leaves no entry.
    Held& held = held_[caller];
    Held after{held.channels + 1, held.subscriptions + subscriptions};
    // Only a hold from this quota and for the same caller is subtracted; a rejoin under another
    // user counts in full. Example with a limit of 5: holding 3 channels and 5 subscriptions, a
    // rejoin of a 2-subscription channel asking for 3 gives {4,8} less {1,2} = {3,6}, which is
    // refused, while asking for 2 gives {3,5}, which is accepted.
    if (replacing && replacing->quota_ == this && replacing->caller_ == caller) {
        after.channels -= 1;
        after.subscriptions -= replacing->subscriptions_;
    }
    std::string refusal;
    if (after.channels > limits_.channels) {
        refusal =
            "Too many channels for one user (at most " + std::to_string(limits_.channels) + ")";
    } else if (after.subscriptions > limits_.subscriptions) {
        refusal = "Too many postgres_changes for one user (at most " +
                  std::to_string(limits_.subscriptions) + ")";
    }
    if (!refusal.empty()) {
        if (held.channels == 0) held_.erase(caller);
        return refusal;
    }
    // The replaced hold is still counted here until its owner assigns over it and so releases it.
    held.channels += 1;
    held.subscriptions += subscriptions;
    Hold hold;
    hold.quota_ = this;
    hold.caller_ = caller;
    hold.subscriptions_ = subscriptions;
    return hold;
}

void CallerQuota::give_back(const std::string& caller, std::size_t subscriptions) {
    std::lock_guard lock(mutex_);
    auto it = held_.find(caller);
    if (it == held_.end()) return;
    it->second.channels -= 1;
    it->second.subscriptions -= subscriptions;
    // Erasing at zero keeps the map to callers that hold channels.
    if (it->second.channels == 0) held_.erase(it);
}

}  // namespace lunavera::realtime
