/*
 * Tests text against a glob pattern in one left-to-right scan, remembering only the latest star
 * and where its match began.
 */
#include "config/glob_pattern.hpp"

#include <utility>

namespace lunavera {

GlobPattern::GlobPattern(std::string pattern) : pattern_(std::move(pattern)) {}

bool GlobPattern::matches(std::string_view text) const {
    // Greedy matching with one backtrack point: linear enough for labels and addresses.
    std::size_t p = 0, t = 0;
    std::size_t star = std::string::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern_.size() && (pattern_[p] == '?' || pattern_[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern_.size() && pattern_[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            // On a mismatch after a star, the star swallows one more character; for example, a*c
            // against abbc retries c at text positions 2 and then 3.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern_.size() && pattern_[p] == '*') ++p;
    return p == pattern_.size();
}

}  // namespace lunavera
