/*
 * Turns path text from the page into file-system paths. A "file:" URL is matched
 * case-insensitively and loses its query and fragment, then an empty or "localhost" host, and is
 * then percent-decoded. Separate helpers find ".." components and make a path absolute without
 * touching the disk.
 */
#include "path_text.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "utf8.hpp"

namespace lunavera::commands {

namespace {
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool starts_with_ascii_case_insensitive(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}
}  // namespace

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a%2Fb" becomes "a/b". "%zz" and a '%' with fewer than two characters after it are
        // copied as they stand.
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out.push_back(char(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool has_parent_component(std::string_view path) {
    std::size_t start = 0;
    // The loop runs up to start == size, so a trailing empty component is visited too. Once start
    // passes the end the loop stops. "a/../b" yields "a", ".." and answers true; "a/.../b" and
    // "a..b" answer false.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

bool is_file_url(std::string_view text) {
    return starts_with_ascii_case_insensitive(text, "file:");
}

std::optional<std::string> file_url_path(std::string_view url) {
    if (!is_file_url(url)) return std::nullopt;
    std::string_view rest = url.substr(5);
    // Query and fragment are not part of the path.
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        // Together with the size check below, the host must be empty or "localhost" in any letter
        // case. "LocalHost" is accepted, while "localhost.example" and "other" are refused.
        if (!host.empty() && !starts_with_ascii_case_insensitive(host, "localhost"))
            return std::nullopt;
        if (!host.empty() && host.size() != 9) return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with("/")) return std::nullopt;
    return percent_decode(rest);
}

std::string absolute_lexical_path(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    if (p.is_relative()) p = std::filesystem::current_path() / p;
    // lexically_normal folds "." and ".." by text alone, so "/a/b/../c" becomes "/a/c" even when
    // /a/b is a symbolic link.
    return p.lexically_normal().string();
}

}  // namespace lunavera::commands
