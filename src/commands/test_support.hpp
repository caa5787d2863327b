#pragma once
// Helpers shared by the unit tests of this folder.

#include <unistd.h>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "command_request.hpp"

namespace lunavera::commands::testing {

// Records the one answer of a call.
struct ReplyBox {
    std::mutex mutex;
    int count = 0;
    std::optional<CommandReply> reply;

    CommandResponder responder() {
        return CommandResponder([this](CommandReply r) {
            std::lock_guard lock(mutex);
            ++count;
            reply = std::move(r);
        });
    }
};

inline CommandRequest json_request(std::string command, std::string json, ReplyBox& box) {
    CommandRequest request;
    request.command = std::move(command);
    request.payload = JsonPayload{std::move(json)};
    request.responder = box.responder();
    return request;
}

inline CommandRequest bytes_request(std::string command, std::string bytes, ReplyBox& box) {
    CommandRequest request;
    request.command = std::move(command);
    request.payload = BytesPayload{{bytes.begin(), bytes.end()}};
    request.responder = box.responder();
    return request;
}

// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "commands-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A JSON string literal for a text, for building payloads.
inline std::string json_quoted(std::string_view text) {
    return boost::json::serialize(boost::json::string(text));
}

}  // namespace lunavera::commands::testing
