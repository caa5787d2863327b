#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "commands/plugin.hpp"

namespace lunavera {

// The builder's plug-ins in registration order. Adding one releases every plug-in of the same
// name first, so a later registration replaces the earlier one and takes the last place.
class PluginList {
  public:
    void add(std::unique_ptr<commands::Plugin> plugin);
    commands::Plugin* find(std::string_view name) const;
    const std::vector<std::unique_ptr<commands::Plugin>>& entries() const { return plugins_; }

  private:
    std::vector<std::unique_ptr<commands::Plugin>> plugins_;
};

}  // namespace lunavera
