/*
 * Finds the token-signing secret: the environment variable first, otherwise a file in the data
 * folder that the first call creates. Creation opens with O_CREAT|O_EXCL, so an existing file is
 * never overwritten; its content is read instead. The file is written with a trailing newline,
 * which the reader trims. A secret from either source must reach kMinimumLength characters.
 */
#include "auth/secret.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "auth/password.hpp"

namespace lunavera::auth {

namespace {
// Counted in characters of text. A generated secret is 48 random bytes in base64url, which is 64
// characters.
constexpr std::size_t kMinimumLength = 32;

std::string trimmed(std::string text) {
    // Strips only trailing newlines, carriage returns and spaces; leading whitespace and tabs stay
    // part of the secret.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}
}  // namespace

std::string load_or_create_secret(const std::filesystem::path& data_dir) {
    // A variable that is set but empty counts as unset, and the file is used instead.
    if (const char* from_env = std::getenv("LUNAVERA_JWT_SECRET"); from_env && *from_env) {
        std::string secret(from_env);
        if (secret.size() < kMinimumLength) {
            throw std::runtime_error("LUNAVERA_JWT_SECRET must be at least 32 characters");
        }
        return secret;
    }
    const auto file = data_dir / "jwt-secret";
    // With O_EXCL, open fails with EEXIST when the file is already there. Mode 0600 applies only
    // to a newly created file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string secret = random_token(48);
        const std::string line = secret + "\n";
        const bool written =
            ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        // The secret is synced to disk before it is handed out for signing.
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        // The descriptor is closed before this check, so it is released on both paths.
        if (!written || !synced) throw std::runtime_error("cannot write " + file.string());
        return secret;
    }
    // errno still holds the result of open here, because nothing in between sets it.
    if (errno != EEXIST) {
        throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(errno));
    }
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    std::string secret = trimmed(text.str());
    // A file whose trimmed text is too short is refused, not replaced.
    if (secret.size() < kMinimumLength) {
        throw std::runtime_error(file.string() + " holds no usable secret");
    }
    return secret;
}

}  // namespace lunavera::auth
