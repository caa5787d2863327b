#pragma once

#include <string>
#include <string_view>

namespace lunavera::platform {

// Name of the script message handler the bridge posts to.
inline constexpr std::string_view kBridgeHandlerName = "lunavera";

// Property set on the page's global object, true and read-only, when the shell is present.
inline constexpr std::string_view kShellMarkerName = "__LUNAVERA_SHELL__";

// Scripts run in every page of the window before the page's own scripts: the bridge that puts
// `ShellInternals` on the global object (holding this run's invoke key) and the marker flag.
std::string bridge_start_script(std::string_view invoke_key);

// Opens clicked http(s), mailto and tel links through the opener instead of the web view.
std::string link_opener_start_script();

}  // namespace lunavera::platform
