#pragma once

#include <filesystem>
#include <string_view>

#include "http/router.hpp"

namespace lunavera::http {

// Serves a built interface: its files with their content types, and index.html for the
// interface's own routes (paths without a file extension), so that reloads work.
Handler static_files(std::filesystem::path root);

std::string_view content_type_for(const std::filesystem::path& file);

}  // namespace lunavera::http
