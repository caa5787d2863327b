/*
 * Builds HTTP responses and looks up their headers by case-insensitive name.
 */
#include "http/response.hpp"

#include <algorithm>
#include <cctype>

namespace lunavera::http {

bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast to unsigned char keeps std::tolower defined for bytes above 127; the
               // comparison is byte by byte in ASCII.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

Response Response::json(int status, std::string body) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
    return r;
}

Response Response::empty(int status) {
    Response r;
    r.status = status;
    return r;
}

void Response::set_header(std::string_view name, std::string value) {
    // Only the first matching header is replaced, so a name stays unique as long as it is always
    // set through here.
    for (auto& [n, v] : headers) {
        if (iequals(n, name)) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::string(name), std::move(value));
}

const std::string* Response::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        // The pointer refers into headers and becomes invalid once a later header is added.
        if (iequals(n, name)) return &v;
    }
    return nullptr;
}

}  // namespace lunavera::http
