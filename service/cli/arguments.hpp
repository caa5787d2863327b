#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lunavera::cli {

// A wrong command line: exit status 2 and this one-line message.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "--name value" or "--name=value" options after the command words; "--help" as a flag.
struct Arguments {
    std::map<std::string, std::string> options;
    bool help = false;

    // Reads argv[first..]; every option must be one of `known`.
    static Arguments parse(const std::vector<std::string>& words, std::size_t first,
                           const std::vector<std::string>& known);
    std::optional<std::string> get(const std::string& name) const;
    std::string required(const std::string& name) const;
};

// "HOST:PORT" (the host an IPv4 address or "localhost"); throws UsageError.
std::pair<std::string, unsigned short> parse_listen(const std::string& text);

// A whole number of at least 1 given to --`option`; throws UsageError.
std::int64_t parse_positive_count(const std::string& option, const std::string& text);

}  // namespace lunavera::cli
