/*
 * Stores each object of a bucket as one file in a folder, written at most once. put writes the
 * bytes to a randomly named temporary file in that same folder and flushes it. It then hard-links
 * the file to the target name and removes the temporary name. Because link refuses an existing
 * name, only one of two racing uploads of a name can win. get reads the whole file back. Fd closes
 * descriptors on every exit path, and fail turns the current errno into a std::system_error.
 */
#include "storage/bucket.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "storage/upload_rules.hpp"

namespace lunavera::storage {

namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Loops because write may accept fewer bytes than asked. An interrupted call (EINTR) is retried
// instead of failing.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        auto n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Eight random bytes become sixteen hex digits after ".upload-", so bytes 0x3f, 0xa0 add "3fa0".
// The leading dot makes valid_object_name reject the name, so get never serves a temporary file.
std::string temporary_name() {
    unsigned char r[8];
    randombytes_buf(r, sizeof r);
    std::string name = ".upload-";
    static constexpr char kHex[] = "0123456789abcdef";
    for (unsigned char c : r) {
        name += kHex[c >> 4];
        name += kHex[c & 0x0f];
    }
    return name;
}

}  // namespace

Bucket::Bucket(std::filesystem::path folder) : folder_(std::move(folder)) {}

bool Bucket::put(std::string_view name, std::string_view bytes) {
    if (!valid_object_name(name)) throw std::invalid_argument("object name");
    std::filesystem::create_directories(folder_);
    const auto target = folder_ / std::string(name);
    const auto temporary = folder_ / temporary_name();
    {
        // O_EXCL makes open fail rather than reuse a temporary file that already exists.
        Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (fd.get() < 0) fail("open");
        try {
            write_all(fd.get(), bytes);
            if (::fsync(fd.get()) != 0) fail("fsync");
        } catch (...) {
            ::unlink(temporary.c_str());
            throw;
        }
    }
    // link() never replaces an existing name, which makes the no-overwrite rule atomic.
    int rc = ::link(temporary.c_str(), target.c_str());
    // errno is saved here because the unlink below may overwrite it.
    int link_errno = errno;
    ::unlink(temporary.c_str());
    if (rc != 0) {
        if (link_errno == EEXIST) return false;
        errno = link_errno;
        fail("link");
    }
    Fd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Syncing the folder makes the new name durable. A failure to open or sync the folder is
    // ignored, since the object is already linked in place.
    if (dir.get() >= 0) ::fsync(dir.get());
    return true;
}

std::optional<std::string> Bucket::get(std::string_view name) const {
    if (!valid_object_name(name)) return std::nullopt;
    std::ifstream in(folder_ / std::string(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace lunavera::storage
