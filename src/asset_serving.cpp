/*
 * Turns a page request path into a key of the embedded file table and answers it with that file's
 * bytes and a content type. normalise_asset_path cuts the query and fragment and one trailing
 * slash, decodes percent escapes, and refuses NUL or ".." segments. serve_asset then tries the
 * path, the path plus ".html", the path plus "/index.html" and finally "/index.html", reporting
 * each fall-back to the optional debug sink. The lookup is only called with keys that start with
 * "/", and content_type_for picks the type from the key that answered.
 */
#include "asset_serving.hpp"

#include <array>
#include <utility>

namespace lunavera {

namespace {

// Longer than any file name the interface build makes; keeps lookups cheap on hostile input.
constexpr std::size_t kMaxPathLength = 1024;

// Value of one hex digit in either letter case, or -1 for any other character, so "%zz" can be
// refused.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each "%XY" becomes one byte and decoded bytes are not scanned again, so "a%20b" gives "a b" and
// "%2525" gives "%25". A '%' with fewer than two characters after it, or with a non-hex digit,
// makes the whole text undecodable: "/%4" has i + 2 = 3, which is not below the size 3.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hex_value(text[i + 1]);
        const int lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

// Splits on '/' and reports whether any segment is exactly "..", so "..." or "a..b" do not match.
// The loop runs while start <= size so the empty segment after a trailing slash is visited too.
bool has_parent_segment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const auto segment = path.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (segment == "..") return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// The order matters: the query and fragment go first, the trailing slash is removed before
// decoding, and the ".." and NUL checks run on decoded text, which catches "%2e%2e" and "%00".
// Example: "/assets/index-abc.js?v=2" becomes "/assets/index-abc.js", then "assets/index-abc.js".
std::optional<std::string> normalise_asset_path(std::string_view request_path) {
    if (const auto cut = request_path.find_first_of("?#"); cut != std::string_view::npos) {
        request_path = request_path.substr(0, cut);
    }
    if (request_path.size() > kMaxPathLength) return std::nullopt;
    // Only one trailing slash is removed, and since this happens before decoding, a final "%2F"
    // survives as "/".
    if (ends_with(request_path, "/")) request_path.remove_suffix(1);
    auto decoded = percent_decode(request_path);
    if (!decoded) return std::nullopt;
    std::string path = std::move(*decoded);
    if (path.find('\0') != std::string::npos || has_parent_segment(path)) return std::nullopt;
    // Reached for "" and for "/" once its slash is removed.
    if (path.empty()) return std::string("index.html");
    // Only one leading slash goes, so "//etc/passwd" becomes "/etc/passwd" and is looked up as
    // "//etc/passwd".
    if (path.front() == '/') path.erase(0, 1);
    return path;
}

// Entries are tried in order and matched case-sensitively against the key's ending, so "/X.JS"
// gets application/octet-stream.
std::string_view content_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTypes{{
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".html", "text/html"},
    }};
    for (const auto& [extension, type] : kTypes) {
        if (ends_with(key, extension)) return type;
    }
    return "application/octet-stream";
}

// find hands back the key it was given, so the answer names the candidate that hit. emit runs only
// before a fall-back, with the normalised path and the next candidate name.
std::optional<ServedAsset> serve_asset(std::string_view request_path, const AssetLookup& lookup,
                                       const DebugSink& debug) {
    const auto emit = [&](std::string_view path, std::string_view next) {
        if (debug)
            debug("Asset `" + std::string(path) + "` not found; fallback to " + std::string(next));
    };
    const auto find = [&](std::string key) -> std::optional<ServedAsset> {
        auto bytes = lookup(key);
        if (!bytes) return std::nullopt;
        auto type = content_type_for(key);
        return ServedAsset{std::move(key), type, std::move(*bytes)};
    };

    const auto path = normalise_asset_path(request_path);
    if (path) {
        if (auto hit = find("/" + *path)) return hit;
        const std::string with_html = *path + ".html";
        emit(*path, with_html);
        if (auto hit = find("/" + with_html)) return hit;
        const std::string with_index = *path + "/index.html";
        emit(*path, with_index);
        if (auto hit = find("/" + with_index)) return hit;
    }
    // Reached when all three candidates miss and when the path was refused; a refused path is
    // reported as the raw request. The result is empty only when "/index.html" itself is missing.
    emit(path ? *path : std::string(request_path), "index.html");
    return find("/index.html");
}

}  // namespace lunavera
