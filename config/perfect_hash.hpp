#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Hash-and-displace perfect hashing over a fixed key set. The embedder picks a seed and one
// displacement pair per bucket at build time; a lookup is then one hash of the key and one
// slot computation, with no probing. Both sides use these functions, so they cannot disagree.
namespace lunavera::perfect_hash {

struct KeyHashes {
    std::uint32_t bucket;
    std::uint32_t f1;
    std::uint32_t f2;
};

struct Displacement {
    std::uint32_t d1;
    std::uint32_t d2;
};

constexpr std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

constexpr KeyHashes hash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ mix(seed);
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    const std::uint64_t a = mix(h);
    const std::uint64_t b = mix(a ^ 0x9e3779b97f4a7c15ULL);
    return {static_cast<std::uint32_t>(a >> 32), static_cast<std::uint32_t>(a),
            static_cast<std::uint32_t>(b)};
}

constexpr std::size_t slot(const KeyHashes& h, Displacement d, std::size_t slots) {
    const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;  // wraps on purpose
    return mixed % slots;
}

constexpr std::size_t bucket_count(std::size_t keys) { return keys == 0 ? 0 : (keys + 3) / 4; }

// The slot of `key` in a table of `slots` entries, or `slots` when the table is empty.
constexpr std::size_t find_slot(std::string_view key, std::uint64_t seed,
                                std::span<const Displacement> displacements, std::size_t slots) {
    if (slots == 0 || displacements.empty()) return slots;
    const KeyHashes h = hash(key, seed);
    return slot(h, displacements[h.bucket % displacements.size()], slots);
}

}  // namespace lunavera::perfect_hash
