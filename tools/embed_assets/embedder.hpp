#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "config/perfect_hash.hpp"

namespace lunavera::embedder {

struct SourceFile {
    std::string path;  // "/assets/index-x.js": relative to the build folder, with a leading "/"
    std::vector<std::uint8_t> bytes;
};

// Every regular file under `folder`, in ascending path order.
std::vector<SourceFile> read_folder(const std::filesystem::path& folder);

// Brotli at the highest quality with the largest standard window (RFC 7932).
std::vector<std::uint8_t> compress(std::span<const std::uint8_t> plain);

// "'sha256-" + Base64 of the SHA-256 digest + "'".
std::string script_hash(std::span<const std::uint8_t> plain);

bool is_script(const std::string& path);

struct PerfectHashLayout {
    std::uint64_t seed = 0;
    std::vector<perfect_hash::Displacement> displacements;
    std::vector<std::size_t> slots;  // slots[i]: index of the key stored in slot i
};

// A layout in which every key has its own slot. Keys must be distinct.
PerfectHashLayout build_perfect_hash(std::span<const std::string> keys);

// The C++ source defining `function` (qualified, e.g. "lunavera::embedded_asset_table").
std::string generate_source(const std::vector<SourceFile>& files, const std::string& function);

}  // namespace lunavera::embedder
