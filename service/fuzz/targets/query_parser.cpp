// libFuzzer target: any byte string as a REST query string. A malformed one must end in
// QueryError; anything else (a crash, a leak, undefined behaviour) is a finding.
#include "rest/query_parser.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    try {
        lunavera::rest::parse_query(raw);
    } catch (const lunavera::rest::QueryError&) {
    }
    return 0;
}
