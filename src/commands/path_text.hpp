#pragma once
// Turning the page's path text into a file-system path.

#include <optional>
#include <string>
#include <string_view>

namespace lunavera::commands {

// Decodes %XX escapes; a '%' not followed by two hexadecimal digits stays as it is.
std::string percent_decode(std::string_view text);

// True when one of the '/'-separated components is "..".
bool has_parent_component(std::string_view path);

// The path of a "file:" URL ("file:///a/b", "file://localhost/a/b"), percent-decoded; nothing
// when the URL names another host or has no absolute path.
std::optional<std::string> file_url_path(std::string_view url);

bool is_file_url(std::string_view text);

// Absolute (relative paths are taken from the current folder) with "." and ".." components and
// repeated separators removed, without touching the file system.
std::string absolute_lexical_path(std::string_view path);

}  // namespace lunavera::commands
