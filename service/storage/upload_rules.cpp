/*
 * Implements the two upload checks: a character whitelist for object names and a signature match
 * on the first bytes of an image.
 */
#include "storage/upload_rules.hpp"

#include <algorithm>

namespace lunavera::storage {

bool valid_object_name(std::string_view name) {
    // The leading dot test also rules out "." and "..", since both start with '.'.
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

std::optional<std::string_view> sniff_image_type(std::string_view b) {
    using namespace std::string_view_literals;
    if (b.starts_with("\x89PNG\r\n\x1a\n"sv)) return "image/png";
    if (b.starts_with("\xff\xd8\xff"sv)) return "image/jpeg";
    if (b.starts_with("GIF87a"sv) || b.starts_with("GIF89a"sv)) return "image/gif";
    // The size test requires all twelve bytes before "WEBP" is compared at offset 8.
    if (b.size() >= 12 && b.starts_with("RIFF"sv) && b.substr(8, 4) == "WEBP"sv) {
        return "image/webp";
    }
    return std::nullopt;
}

}  // namespace lunavera::storage
