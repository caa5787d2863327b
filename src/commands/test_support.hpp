/*
 * Holds helpers and test doubles for command tests. ReplyBox records and counts the answers sent
 * through its responder, and the two request builders attach such a responder to a JSON or byte
 * payload. TempFolder creates a unique folder and removes it with its contents. The fake dialog
 * and opener layers return preset answers and record every request.
 */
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
#include <vector>

#include "command_request.hpp"
#include "platform_services.hpp"

namespace lunavera::commands::testing {

// Records the one answer of a call.
struct ReplyBox {
    std::mutex mutex;
    int count = 0;
    std::optional<CommandReply> reply;

    // The responder captures `this`, so the box must outlive the request and any call that answers
    // it. `count` lets a test check that a call answered exactly once.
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
    // Each character of `bytes` is copied into the payload's byte vector, so any byte values can
    // be sent.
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
        // mkdtemp overwrites the six X characters in the buffer with a unique suffix and creates
        // the folder, which is why the pattern is a mutable string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code form keeps the destructor from throwing when removal fails.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // `folder / "a.csv"` gives the child's path as a string, ready to put in a payload.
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
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns.
    std::ofstream(path, std::ios::binary) << text;
}

// A JSON string literal for a text, for building payloads.
inline std::string json_quoted(std::string_view text) {
    // Serializing a JSON string adds the quotes and escapes, so a"b becomes "a\"b".
    return boost::json::serialize(boost::json::string(text));
}

// The picker double: answers the path it was given (nothing means cancel) and keeps the requests.
class FakeDialogs final : public DialogLayer {
  public:
    std::optional<std::string> answer;
    std::vector<SaveDialogRequest> requests;
    std::optional<std::vector<std::string>> open_answer;
    std::vector<OpenDialogRequest> open_requests;
    bool message_answer = true;
    std::vector<MessageDialogRequest> messages;

    std::optional<std::vector<std::string>> open_files(const OpenDialogRequest& request) override {
        // The lock serializes calls that arrive on task threads; all three methods share it.
        std::lock_guard lock(mutex_);
        open_requests.push_back(request);
        return open_answer;
    }

    bool message(const MessageDialogRequest& request) override {
        std::lock_guard lock(mutex_);
        messages.push_back(request);
        return message_answer;
    }

    std::optional<std::string> save_file(const SaveDialogRequest& request) override {
        std::lock_guard lock(mutex_);
        requests.push_back(request);
        return answer;
    }

  private:
    std::mutex mutex_;
};

class FakeOpener final : public LinkOpener {
  public:
    std::vector<std::string> opened;
    std::optional<std::string> error;

    std::vector<std::string> revealed;

    // Unlike FakeDialogs this double has no lock, and both methods answer the same `error`.
    std::optional<std::string> open_url(const std::string& url) override {
        opened.push_back(url);
        return error;
    }

    std::optional<std::string> reveal(const std::string& path) override {
        revealed.push_back(path);
        return error;
    }
};

}  // namespace lunavera::commands::testing
