// Size of the embedded interface files beside the reference program's, and the cost of one
// request: path lookup plus Brotli decompression.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "config/asset_table.hpp"
#include "tools/embedded_assets.hpp"

namespace {

// Fixed totals for the reference program's eleven files, printed beside our totals; print_sizes
// compares the compressed one against ours to choose "not larger" or "LARGER".
constexpr std::size_t reference_compressed = 283'730;
constexpr std::size_t reference_plain = 1'111'619;

// A function-local static, so the table is built once per process and shared by print_sizes and
// every benchmark. main calls print_sizes first, so no benchmark pays for building it.
const lunavera::AssetTable& table() {
    static const lunavera::AssetTable assets = lunavera::embedded_asset_table();
    return assets;
}

// Copies each entry's path into an owned string. The benchmarks call this before their timing
// loops, so the copying is never measured.
std::vector<std::string> paths() {
    std::vector<std::string> out;
    for (const lunavera::AssetEntry& entry : table().entries()) out.emplace_back(entry.path);
    return out;
}

void print_sizes() {
    std::size_t compressed = 0, plain = 0;
    std::printf("%-40s %12s %12s\n", "file", "compressed", "plain");
    for (const lunavera::AssetEntry& entry : table().entries()) {
        // The precision argument prints exactly size() characters from data(), so the path needs
        // no terminating null.
        std::printf("%-40.*s %12zu %12zu\n", static_cast<int>(entry.path.size()), entry.path.data(),
                    entry.compressed.size(), entry.plain_size);
        compressed += entry.compressed.size();
        plain += entry.plain_size;
    }
    std::printf("%-40s %12zu %12zu   (%zu files)\n", "ours, total", compressed, plain,
                table().entries().size());
    std::printf("%-40s %12zu %12zu   (11 files)\n", "reference, total", reference_compressed,
                reference_plain);
    // For example, a compressed total of 141,865 against 283,730 prints 0.500 (not larger).
    std::printf("compressed size, ours / reference: %.3f (%s)\n\n",
                static_cast<double>(compressed) / reference_compressed,
                compressed <= reference_compressed ? "not larger" : "LARGER");
}

// One request: find the entry and decompress it.
void BM_GetEachFile(benchmark::State& state) {
    const std::vector<std::string> all = paths();
    // Summed over every iteration, so SetBytesProcessed receives the total bytes produced, which
    // the library divides by the run time.
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& path : all) {
            // Each call does both the lookup and the Brotli decompression of one file, so the loop
            // times one request per path.
            auto plain = table().get(path);
            bytes += plain->size();
            benchmark::DoNotOptimize(plain);
        }
    }
    // One item per request, e.g. 1,000 iterations over 20 paths gives 20,000 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_GetEachFile)->Unit(benchmark::kMicrosecond);

void BM_GetPage(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(table().get("/index.html"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPage)->Unit(benchmark::kMicrosecond);

void BM_GetLargestFile(benchmark::State& state) {
    // Picks the entry with the largest plain size; when sizes tie, max_element returns the first
    // of them.
    const auto largest =
        std::max_element(table().entries().begin(), table().entries().end(),
                         [](const auto& a, const auto& b) { return a.plain_size < b.plain_size; });
    // Copied into a std::string before the loop, so the timed get receives the same kind of
    // argument as in BM_GetEachFile.
    const std::string path(largest->path);
    state.SetLabel(path);
    for (auto _ : state) benchmark::DoNotOptimize(table().get(path));
    state.SetItemsProcessed(state.iterations());
    // Every iteration decompresses the same file, so bytes are iterations times that file's plain
    // size.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * largest->plain_size));
}
BENCHMARK(BM_GetLargestFile)->Unit(benchmark::kMicrosecond);

// The lookup alone, beside a general hash map over the same paths.
void BM_LookupPerfectHash(benchmark::State& state) {
    const std::vector<std::string> all = paths();
    // Holding the reference lets the loop call find directly instead of going through table() on
    // every lookup.
    const lunavera::AssetTable& assets = table();
    for (auto _ : state) {
        // find only, with no decompression, so this isolates the perfect-hash lookup.
        for (const std::string& path : all) benchmark::DoNotOptimize(assets.find(path));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}
BENCHMARK(BM_LookupPerfectHash);

void BM_LookupUnorderedMap(benchmark::State& state) {
    const std::vector<std::string> all = paths();
    // Keys are views into the static table's own paths and stay valid for the whole process.
    // Values point at the entries, so both sides resolve a path to the same entry.
    std::unordered_map<std::string_view, const lunavera::AssetEntry*> map;
    for (const lunavera::AssetEntry& entry : table().entries()) map.emplace(entry.path, &entry);
    for (auto _ : state) {
        // The std::string converts to a string_view key, which is then hashed in full on every
        // lookup.
        for (const std::string& path : all) benchmark::DoNotOptimize(map.find(path));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * all.size()));
}
BENCHMARK(BM_LookupUnorderedMap);

}  // namespace

int main(int argc, char** argv) {
    // Runs before the library parses its arguments, so the size table prints on every run,
    // whatever flags are given.
    print_sizes();
    benchmark::Initialize(&argc, argv);
    // Any flag the library does not know ends the run with status 1, after the sizes have already
    // printed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
