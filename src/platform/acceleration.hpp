#pragma once
// How the web view draws: with the engine's default (compositing on the GPU) or with
// compositing off. Software rendering composites slowly enough that the first page waits for
// it, so a display without a GPU gets compositing off; the page looks the same either way.

#include <optional>
#include <string_view>

namespace lunavera::platform {

enum class Acceleration { engine_default, off };

// `has_render_node`: the system has a GPU render device the user may open. `renderer`: the
// OpenGL renderer the display offers, when one could be asked (nothing when OpenGL failed).
Acceleration choose_acceleration(bool has_render_node, std::optional<std::string_view> renderer);

}  // namespace lunavera::platform
