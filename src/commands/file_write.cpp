/*
 * Loops raw writes over a buffer until every byte is stored, and owns descriptors that are closed
 * on destruction or move-assignment.
 */
#include "file_write.hpp"

#include <unistd.h>

#include <cerrno>

#include "os_error.hpp"

namespace lunavera::commands {

std::optional<std::string> write_all(int fd, std::span<const std::uint8_t> bytes) {
    return write_all(
        [fd](std::span<const std::uint8_t> rest) { return ::write(fd, rest.data(), rest.size()); },
        bytes);
}

std::optional<std::string> write_all(const WriteCall& write, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(bytes);
        if (n < 0) {
            // An interrupted write stored nothing, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return os_error_text(errno);
        }
        // Without this check, a write that stores nothing would loop forever.
        if (n == 0) return std::string("failed to write whole buffer");
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // The old descriptor is closed before the other's is taken.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace lunavera::commands
