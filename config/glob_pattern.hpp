#pragma once

#include <string>
#include <string_view>

namespace lunavera {

// A name pattern where `*` stands for any run of characters and `?` for one character; every
// other character matches itself, case-sensitively. Used for window labels and link scopes.
class GlobPattern {
  public:
    explicit GlobPattern(std::string pattern);

    bool matches(std::string_view text) const;
    const std::string& text() const { return pattern_; }

  private:
    std::string pattern_;
};

}  // namespace lunavera
