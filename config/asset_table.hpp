#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "config/perfect_hash.hpp"

namespace lunavera {

// One embedded interface file. The bytes are constant data of the program, used in place.
struct AssetEntry {
    std::string_view path;                     // begins with "/"
    std::span<const std::uint8_t> compressed;  // Brotli (RFC 7932)
    std::size_t plain_size = 0;
};

// Script hashes that belong to one page only.
struct PageScriptHashes {
    std::string_view page;
    std::span<const std::string_view> hashes;
};

// Everything the generated code hands over; all spans point at constant data.
struct AssetTableData {
    std::span<const AssetEntry> entries;  // in perfect-hash slot order
    std::uint64_t seed = 0;
    std::span<const perfect_hash::Displacement> displacements;
    std::span<const std::string_view> global_script_hashes;  // in ascending path order
    std::span<const PageScriptHashes> page_script_hashes;
};

// The embedded interface files, looked up by exact path. Cheap to copy: it only holds views.
class AssetTable {
  public:
    AssetTable() = default;
    explicit AssetTable(AssetTableData data) : data_(data) {}

    // Nothing to prepare: the data is compiled in.
    void setup() {}

    // The plain bytes of the entry whose path equals `path`, or nothing.
    // Throws std::runtime_error if the embedded bytes do not decompress.
    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

    // The entry whose path equals `path`, still compressed, or null.
    const AssetEntry* find(std::string_view path) const {
        const std::size_t slot =
            perfect_hash::find_slot(path, data_.seed, data_.displacements, data_.entries.size());
        if (slot >= data_.entries.size()) return nullptr;
        const AssetEntry& entry = data_.entries[slot];
        return entry.path == path ? &entry : nullptr;
    }

    // All entries with their compressed bytes, in stored order.
    std::span<const AssetEntry> entries() const { return data_.entries; }

    // The page's own script hashes followed by the global ones.
    std::vector<std::string_view> script_hashes(std::string_view page) const;

  private:
    AssetTableData data_;
};

// Plain bytes of one entry; throws std::runtime_error when the stream is damaged.
std::vector<std::uint8_t> decompress(const AssetEntry& entry);

}  // namespace lunavera
