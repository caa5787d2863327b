/*
 * Turns the words after a command into named options and checks the two kinds of option values the
 * service takes. Arguments::parse walks the words once, splitting --name=value or taking the next
 * word as the value, and rejects positional words, unknown names and repeats. get and required
 * then read the resulting map. parse_listen and parse_positive_count are separate checks, and like
 * parse they report every fault as UsageError.
 */
#include "cli/arguments.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace lunavera::cli {

Arguments Arguments::parse(const std::vector<std::string>& words, std::size_t first,
                           const std::vector<std::string>& known) {
    Arguments args;
    for (std::size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i];
        // --help and -h may appear anywhere and take no value. Parsing continues after them, so a
        // later bad option still throws.
        if (word == "--help" || word == "-h") {
            args.help = true;
            continue;
        }
        // Any word not starting with "--" is an error, including a single-dash option other than
        // -h.
        if (word.rfind("--", 0) != 0) throw UsageError("unexpected argument \"" + word + "\"");
        std::string name = word.substr(2);
        std::string value;
        const auto eq = name.find('=');
        // The split is at the first '=', so --x=a=b sets x to "a=b" and --x= sets an empty value.
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        } else {
            if (i + 1 >= words.size()) throw UsageError("option --" + name + " needs a value");
            // The next word is taken even if it starts with "--": "--data --help" sets data to
            // "--help".
            value = words[++i];
        }
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            throw UsageError("unknown option --" + name);
        }
        // A repeated option is an error rather than letting the last one win.
        if (args.options.count(name)) throw UsageError("option --" + name + " given twice");
        args.options[name] = value;
    }
    return args;
}

std::optional<std::string> Arguments::get(const std::string& name) const {
    const auto it = options.find(name);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

std::string Arguments::required(const std::string& name) const {
    auto value = get(name);
    // An empty value, as from --data=, counts as missing.
    if (!value || value->empty()) throw UsageError("missing --" + name);
    return *value;
}

std::pair<std::string, unsigned short> parse_listen(const std::string& text) {
    // The last colon splits host from port. A leading colon (empty host) or a trailing one (empty
    // port) is rejected.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) {
        throw UsageError("--listen must be HOST:PORT, got \"" + text + "\"");
    }
    std::string host = text.substr(0, colon);
    // localhost is rewritten to its IPv4 loopback form, so the returned host is always a dotted
    // address.
    if (host == "localhost") host = "127.0.0.1";
    in_addr parsed{};
    // inet_pton with AF_INET accepts only a full four-part dotted address, so host names and
    // "127.0.0" fail.
    if (::inet_pton(AF_INET, host.c_str(), &parsed) != 1) {
        throw UsageError("--listen needs an IPv4 address or localhost, got \"" + host + "\"");
    }
    const std::string port_text = text.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // from_chars must consume the whole text. A sign or trailing letters fail, and 70000 parses
    // but is over 65535. Port 0 passes.
    if (ec != std::errc() || end != port_text.data() + port_text.size() || port > 65535) {
        throw UsageError("--listen has a bad port \"" + port_text + "\"");
    }
    return {host, static_cast<unsigned short>(port)};
}

std::int64_t parse_positive_count(const std::string& option, const std::string& text) {
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value outside the int64 range gives result_out_of_range. "-5" parses but fails value < 1,
    // and "1.5" stops at the dot.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) {
        throw UsageError("--" + option + " must be a whole number of at least 1, got \"" + text +
                         "\"");
    }
    return value;
}

}  // namespace lunavera::cli
