/*
 * Dispatches the program's own commands by exact name. Each handler reads its text arguments in a
 * fixed order and answers through the request's responder exactly once: either with the first
 * argument error, with an OS error text, or with a JSON result.
 */
#include "handle_command.hpp"

#include <fcntl.h>

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>
#include <cerrno>

#include "arguments.hpp"
#include "file_write.hpp"
#include "os_error.hpp"

namespace lunavera::commands {

namespace {

// Creates or empties the file and writes the content as received; no folder is created.
std::optional<std::string> write_csv_file(const std::string& path, const std::string& content) {
    // A NUL would cut the name short and write to another file.
    if (path.find('\0') != std::string::npos) return os_error_text(EINVAL);
    // O_TRUNC empties an existing file, so a shorter content leaves no old tail. The 0666 mode is
    // reduced by the process umask.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd) return os_error_text(errno);
    const auto* data = reinterpret_cast<const std::uint8_t*>(content.data());
    // Returns write_all's answer unchanged: nothing on success, or an error text.
    return write_all(fd.get(), {data, content.size()});
}

// `path` is read before `content`, so a request missing both reports `path`.
void save_csv(CommandRequest& request) {
    auto path = read_text_argument("save_csv", "path", request);
    if (auto* error = std::get_if<ArgumentError>(&path)) {
        request.responder.reject_text(error->text);
        return;
    }
    auto content = read_text_argument("save_csv", "content", request);
    if (auto* error = std::get_if<ArgumentError>(&content)) {
        request.responder.reject_text(error->text);
        return;
    }
    if (auto error = write_csv_file(std::get<std::string>(path), std::get<std::string>(content))) {
        request.responder.reject_text(*error);
        return;
    }
    // The command has no result value, so the JSON null literal is the success answer.
    request.responder.resolve_json("null");
}

void greet(CommandRequest& request) {
    auto name = read_text_argument("greet", "name", request);
    if (auto* error = std::get_if<ArgumentError>(&name)) {
        request.responder.reject_text(error->text);
        return;
    }
    const std::string text =
        "Hello, " + std::get<std::string>(name) + "! This greeting comes from the desktop program.";
    // Serialising a JSON string adds the quotes and escapes any quote or control character in the
    // name, keeping the reply valid JSON.
    request.responder.resolve_json(boost::json::serialize(boost::json::string(text)));
}

}  // namespace

bool handle_command(CommandRequest& request) {
    if (request.command == "save_csv") {
        save_csv(request);
        return true;
    }
    if (request.command == "greet") {
        greet(request);
        return true;
    }
    return false;
}

// The request is taken by value and handled as a local, so the caller's object is consumed.
bool handle_command_once(CommandRequest request) { return handle_command(request); }

}  // namespace lunavera::commands
