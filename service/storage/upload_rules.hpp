#pragma once
// What the logo bucket accepts: plain object names that stay inside the bucket's folder,
// image files of a few raster types recognised by their first bytes, and a size limit.

#include <cstddef>
#include <optional>
#include <string_view>

namespace lunavera::storage {

inline constexpr std::size_t kMaxObjectBytes = 2 * 1024 * 1024;

// One path segment of letters, digits, '.', '-' and '_', not starting with '.', at most
// 200 bytes: such a name cannot reach outside the folder or hide as a dot file.
bool valid_object_name(std::string_view name);

// The content type of PNG, JPEG, GIF and WebP data from its signature; nullopt for anything
// else (SVG is refused: it can carry script).
std::optional<std::string_view> sniff_image_type(std::string_view bytes);

}  // namespace lunavera::storage
