/*
 * Sizes and enforces connection caps. connection_caps derives any missing cap from the open-file
 * limit. ConnectionLimits counts open connections overall and per address under one mutex, handing
 * out a Slot for each admitted connection, and the Slot gives its count back when destroyed.
 */
#include "http/connection_limits.hpp"

#include <algorithm>
#include <utility>

namespace lunavera::http {

namespace {

// The database, its journal files, the interface's files being served, the log.
constexpr std::size_t kOwnFiles = 64;
constexpr std::size_t kMostConnections = 4096;
constexpr std::size_t kMostPerAddress = 512;

}  // namespace

ConnectionCaps connection_caps(std::size_t total, std::size_t per_address,
                               std::size_t open_file_limit) {
    if (total == 0) {
        // With a limit of 1024, room is 1024 - 64 = 960. With 100, which is not above 128, room is
        // half the limit, 50.
        const std::size_t room =
            open_file_limit > 2 * kOwnFiles ? open_file_limit - kOwnFiles : open_file_limit / 2;
        // Clamped to the range 2..4096, so a huge limit gives 4096 and then a per-address cap of
        // min(512, 2048) = 512.
        total = std::clamp<std::size_t>(room, 2, kMostConnections);
    }
    if (per_address == 0)
        per_address = std::min(kMostPerAddress, std::max<std::size_t>(1, total / 2));
    return {total, per_address};
}

// The moved-from slot loses its pointer, so only the last holder releases the connection.
ConnectionLimits::Slot::Slot(Slot&& other) noexcept
    : limits_(std::exchange(other.limits_, nullptr)), address_(std::move(other.address_)) {}

ConnectionLimits::Slot& ConnectionLimits::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        // Releases the slot this one held before taking over the other's.
        if (limits_) limits_->release(address_);
        limits_ = std::exchange(other.limits_, nullptr);
        address_ = std::move(other.address_);
    }
    return *this;
}

ConnectionLimits::Slot::~Slot() {
    if (limits_) limits_->release(address_);
}

std::optional<ConnectionLimits::Slot> ConnectionLimits::admit(const std::string& address) {
    std::lock_guard lock(mutex_);
    // operator[] inserts a zero count for a new address; a refusal erases it again, so refused
    // addresses leave no entries behind.
    auto& from_address = by_address_[address];
    if (open_ >= caps_.total || from_address >= caps_.per_address) {
        if (from_address == 0) by_address_.erase(address);
        return std::nullopt;
    }
    ++open_;
    ++from_address;
    // The Slot keeps a pointer to this object, which must outlive every slot it hands out.
    return std::optional<Slot>(std::in_place, *this, address);
}

std::size_t ConnectionLimits::open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void ConnectionLimits::release(const std::string& address) {
    std::lock_guard lock(mutex_);
    --open_;
    auto it = by_address_.find(address);
    // The entry is dropped when its count reaches zero, so the map holds only addresses with open
    // connections.
    if (it != by_address_.end() && --it->second == 0) by_address_.erase(it);
}

}  // namespace lunavera::http
