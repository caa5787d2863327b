#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lunavera::http {

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // names as written
    std::string body;

    // A JSON body (already serialised) with its content type.
    static Response json(int status, std::string body);
    // No body at all (204, or a write answered without representation).
    static Response empty(int status);

    // Replaces a header of the same name (case-insensitive) or adds it.
    void set_header(std::string_view name, std::string value);
    const std::string* header(std::string_view name) const;
};

bool iequals(std::string_view a, std::string_view b);

}  // namespace lunavera::http
