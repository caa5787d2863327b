/*
 * Keeps plug-ins unique by name: add erases same-named entries before appending, and find matches
 * names exactly, case included.
 */
#include "plugin_list.hpp"

#include <algorithm>

namespace lunavera {

void PluginList::add(std::unique_ptr<commands::Plugin> plugin) {
    const auto name = plugin->name();
    std::erase_if(plugins_, [&](const auto& existing) { return existing->name() == name; });
    plugins_.push_back(std::move(plugin));
}

commands::Plugin* PluginList::find(std::string_view name) const {
    const auto it = std::find_if(plugins_.begin(), plugins_.end(),
                                 [&](const auto& plugin) { return plugin->name() == name; });
    // The pointer does not own the plug-in and dangles once a later add of that name erases the
    // entry.
    return it == plugins_.end() ? nullptr : it->get();
}

}  // namespace lunavera
