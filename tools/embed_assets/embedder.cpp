#include "embedder.hpp"

#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace lunavera::embedder {

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Tries one seed; false when some bucket finds no free displacement.
bool place(std::span<const perfect_hash::KeyHashes> hashes, PerfectHashLayout& layout) {
    const std::size_t n = hashes.size();
    const std::size_t bucket_total = perfect_hash::bucket_count(n);
    std::vector<std::vector<std::size_t>> buckets(bucket_total);
    for (std::size_t i = 0; i < n; ++i)
        buckets[perfect_hash::bucket_of(hashes[i], bucket_total)].push_back(i);
    std::vector<std::size_t> order(bucket_total);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    constexpr std::size_t free_slot = static_cast<std::size_t>(-1);
    layout.slots.assign(n, free_slot);
    layout.displacements.assign(bucket_total, {0, 0});
    std::vector<std::size_t> tried;
    for (std::size_t b : order) {
        if (buckets[b].empty()) continue;
        bool placed = false;
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t step = 0; step < n && !placed; ++step) {
                const std::uint32_t d2 = step * perfect_hash::d2_stride(n);
                tried.clear();
                for (std::size_t key : buckets[b]) {
                    const std::size_t s = perfect_hash::slot(hashes[key], {d1, d2}, n);
                    if (layout.slots[s] != free_slot ||
                        std::find(tried.begin(), tried.end(), s) != tried.end()) {
                        break;
                    }
                    tried.push_back(s);
                }
                if (tried.size() != buckets[b].size()) continue;
                for (std::size_t k = 0; k < tried.size(); ++k)
                    layout.slots[tried[k]] = buckets[b][k];
                layout.displacements[b] = {d1, d2};
                placed = true;
            }
        }
        if (!placed) return false;
    }
    return true;
}

// A C++ string literal body: printable ASCII as is, everything else as octal escapes.
std::string literal(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            const char escape[] = {'\\', static_cast<char>('0' + (c >> 6)),
                                   static_cast<char>('0' + ((c >> 3) & 7)),
                                   static_cast<char>('0' + (c & 7)), '\0'};
            out += escape;
        }
    }
    return out;
}

void write_bytes(std::ostringstream& out, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<unsigned>(bytes[i]) << ',';
    }
    out << '\n';
}

}  // namespace

std::vector<SourceFile> read_folder(const fs::path& folder) {
    if (!fs::is_directory(folder)) throw std::runtime_error("no such folder: " + folder.string());
    std::vector<SourceFile> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = entry.path().lexically_relative(folder).generic_string();
        files.push_back({"/" + relative, read_file(entry.path())});
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

std::vector<std::uint8_t> compress(std::span<const std::uint8_t> plain) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                               plain.size(), plain.data(), &size, out.data())) {
        throw std::runtime_error("Brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string script_hash(std::span<const std::uint8_t> plain) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(plain.data(), plain.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    std::string base64(4 * ((length + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), digest,
                    static_cast<int>(length));
    return "'sha256-" + base64 + "'";
}

bool is_script(const std::string& path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

PerfectHashLayout build_perfect_hash(std::span<const std::string> keys) {
    PerfectHashLayout layout;
    if (keys.empty()) return layout;
    std::vector<perfect_hash::KeyHashes> hashes(keys.size());
    for (std::uint64_t seed = 1; seed <= 10000; ++seed) {
        std::transform(keys.begin(), keys.end(), hashes.begin(),
                       [&](const std::string& key) { return perfect_hash::hash(key, seed); });
        if (place(hashes, layout)) {
            layout.seed = seed;
            return layout;
        }
    }
    throw std::runtime_error("no perfect hash found; are the paths distinct?");
}

std::string generate_source(const std::vector<SourceFile>& files, const std::string& function) {
    const std::size_t split = function.rfind("::");
    const std::string ns = split == std::string::npos ? "" : function.substr(0, split);
    const std::string name = split == std::string::npos ? function : function.substr(split + 2);

    std::vector<std::string> paths;
    for (const SourceFile& file : files) paths.push_back(file.path);
    const PerfectHashLayout layout = build_perfect_hash(paths);

    std::ostringstream out;
    out << "// Generated by lunavera_embed_assets from the interface build; do not edit.\n"
           "#include <cstdint>\n#include <string_view>\n\n#include \"config/asset_table.hpp\"\n\n"
           "namespace {\n\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out << "// " << literal(files[i].path) << '\n'
            << "constexpr std::uint8_t file_" << i << "[] = {";
        write_bytes(out, compress(files[i].bytes));
        out << "};\n\n";
    }
    if (!files.empty()) {
        out << "constexpr lunavera::AssetEntry entries[] = {\n";
        for (std::size_t index : layout.slots) {
            out << "    {std::string_view(\"" << literal(files[index].path) << "\", "
                << files[index].path.size() << "), file_" << index << ", "
                << files[index].bytes.size() << "},\n";
        }
        out << "};\n\nconstexpr lunavera::perfect_hash::Displacement displacements[] = {\n";
        for (const perfect_hash::Displacement& d : layout.displacements) {
            out << "    {" << d.d1 << ", " << d.d2 << "},\n";
        }
        out << "};\n\n";
    }
    std::vector<std::string> hashes;
    for (const SourceFile& file : files) {
        if (is_script(file.path)) hashes.push_back(script_hash(file.bytes));
    }
    if (!hashes.empty()) {
        out << "constexpr std::string_view script_hashes[] = {\n";
        for (const std::string& hash : hashes) out << "    \"" << hash << "\",\n";
        out << "};\n\n";
    }
    out << "}  // namespace\n\n";
    if (!ns.empty()) out << "namespace " << ns << " {\n\n";
    out << "lunavera::AssetTable " << name << "() {\n"
        << "    lunavera::AssetTableData data;\n";
    if (!files.empty()) {
        out << "    data.entries = entries;\n"
            << "    data.seed = " << layout.seed << "U;\n"
            << "    data.displacements = displacements;\n";
    }
    if (!hashes.empty()) out << "    data.global_script_hashes = script_hashes;\n";
    out << "    return lunavera::AssetTable(data);\n}\n";
    if (!ns.empty()) out << "\n}  // namespace " << ns << '\n';
    return out.str();
}

}  // namespace lunavera::embedder
