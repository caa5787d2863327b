/*
 * Turns embedded interface files back into plain bytes. get finds an entry by exact path through
 * the perfect-hash lookup, and decompress inflates its Brotli stream into a buffer of the recorded
 * size. script_hashes builds a page's list of script hashes.
 */
#include "config/asset_table.hpp"

#include <brotli/decode.h>

#include <stdexcept>
#include <string>

namespace lunavera {

std::vector<std::uint8_t> decompress(const AssetEntry& entry) {
    std::vector<std::uint8_t> plain(entry.plain_size);
    // Gives the decoder a non-null output pointer when the entry is empty.
    std::uint8_t empty = 0;
    std::size_t size = plain.size();
    const BrotliDecoderResult result =
        BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &size,
                                plain.empty() ? &empty : plain.data());
    // A stream that decodes to fewer bytes than recorded also counts as damaged.
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.plain_size) {
        throw std::runtime_error("embedded file " + std::string(entry.path) + " is damaged");
    }
    return plain;
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view path) const {
    const AssetEntry* entry = find(path);
    if (entry == nullptr) return std::nullopt;
    return decompress(*entry);
}

std::vector<std::string_view> AssetTable::script_hashes(std::string_view page) const {
    std::vector<std::string_view> hashes;
    // When several records name the page, the last one wins.
    for (const PageScriptHashes& own : data_.page_script_hashes) {
        if (own.page == page) hashes.assign(own.hashes.begin(), own.hashes.end());
    }
    hashes.insert(hashes.end(), data_.global_script_hashes.begin(),
                  data_.global_script_hashes.end());
    return hashes;
}

}  // namespace lunavera
