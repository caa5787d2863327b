#pragma once
// Writing a whole buffer to an open file descriptor.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace lunavera::commands {

// Writes every byte, repeating interrupted and partial writes. Answers nothing on success, or
// the error text: the operating system's, or "failed to write whole buffer" when a write stores
// no byte.
std::optional<std::string> write_all(int fd, std::span<const std::uint8_t> bytes);

// The same loop over any write call that behaves like write(2): a count, or -1 with errno set.
using WriteCall = std::function<ssize_t(std::span<const std::uint8_t>)>;
std::optional<std::string> write_all(const WriteCall& write, std::span<const std::uint8_t> bytes);

// Owns a file descriptor and closes it.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

}  // namespace lunavera::commands
