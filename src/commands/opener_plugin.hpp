#pragma once
// The link opener ("opener"): addresses its scope allows go to the system's handler.

#include <memory>

#include "platform_services.hpp"
#include "plugin.hpp"

namespace lunavera::commands {

// `opener` must outlive the plug-in.
std::unique_ptr<Plugin> make_opener_plugin(LinkOpener& opener);

}  // namespace lunavera::commands
