#include "config/shell_context.hpp"

namespace lunavera {

namespace {

// Written by icons/make_icons.py together with the bundle icons.
constexpr std::uint8_t pixels[16 * 16 * 4] = {
#include "config/default_window_icon.inc"
};

}  // namespace

DefaultWindowIcon default_window_icon() { return {16, 16, pixels}; }

}  // namespace lunavera
