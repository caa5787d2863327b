#include "platform/acceleration.hpp"

#include <array>

namespace lunavera::platform {

Acceleration choose_acceleration(bool has_render_node, std::optional<std::string_view> renderer) {
    if (!has_render_node || !renderer) return Acceleration::off;
    // The software rasterisers of Mesa and of plain virtual display adapters.
    constexpr std::array software{"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
    for (const std::string_view name : software) {
        if (renderer->find(name) != std::string_view::npos) return Acceleration::off;
    }
    return Acceleration::engine_default;
}

}  // namespace lunavera::platform
