#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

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

// Little-endian read of up to eight bytes.
constexpr std::uint64_t read_bytes(std::string_view text, std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    if (count == 8 && !std::is_constant_evaluated() && std::endian::native == std::endian::little) {
        std::memcpy(&value, text.data() + at, 8);
        return value;
    }
    for (std::size_t i = 0; i < count; ++i) {
        value |= std::uint64_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    }
    return value;
}

// Eight bytes a step, then a full avalanche so that every output bit depends on every input bit.
constexpr KeyHashes hash(std::string_view key, std::uint64_t seed) {
    std::uint64_t h = (seed + 1) * 0x9e3779b97f4a7c15ULL ^ key.size();
    std::size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
        h = (h ^ read_bytes(key, at, 8)) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    // The last partial step rereads the final eight bytes when there are that many.
    const std::uint64_t tail =
        key.size() >= 8 ? read_bytes(key, key.size() - 8, 8) : read_bytes(key, at, key.size() - at);
    h = mix(h ^ (at < key.size() ? tail : 0));
    const std::uint64_t second = h * 0xc4ceb9fe1a85ec53ULL;
    return {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h),
            static_cast<std::uint32_t>(second >> 32)};
}

// Maps a 32-bit value onto [0, range) with a multiply instead of a division.
constexpr std::size_t reduce(std::uint32_t value, std::size_t range) {
    return static_cast<std::size_t>((std::uint64_t{value} * range) >> 32);
}

// The builder stores d2 already multiplied by `d2_stride`, so that each step of it moves a key
// by one slot; the lookup then needs no division.
constexpr std::size_t slot(const KeyHashes& h, Displacement d, std::size_t slots) {
    const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;  // wraps on purpose
    return reduce(mixed, slots);
}

constexpr std::uint32_t d2_stride(std::size_t slots) {
    return static_cast<std::uint32_t>(((std::uint64_t{1} << 32) + slots - 1) / slots);
}

constexpr std::size_t bucket_count(std::size_t keys) { return keys == 0 ? 0 : (keys + 3) / 4; }

constexpr std::size_t bucket_of(const KeyHashes& h, std::size_t buckets) {
    return reduce(h.bucket, buckets);
}

// The slot of `key` in a table of `slots` entries, or `slots` when the table is empty.
constexpr std::size_t find_slot(std::string_view key, std::uint64_t seed,
                                std::span<const Displacement> displacements, std::size_t slots) {
    if (slots == 0 || displacements.empty()) return slots;
    const KeyHashes h = hash(key, seed);
    return slot(h, displacements[bucket_of(h, displacements.size())], slots);
}

}  // namespace lunavera::perfect_hash
