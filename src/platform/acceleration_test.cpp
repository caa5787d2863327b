/*
 * Table-driven check of choose_acceleration. Without a render node, or without an OpenGL answer,
 * compositing is off. A known software renderer name also turns it off. Any other renderer on a
 * machine with a GPU device keeps the engine's default.
 */
#include "platform/acceleration.hpp"

#include <gtest/gtest.h>

namespace lunavera::platform {
namespace {

struct Case {
    const char* name;
    bool has_render_node;
    const char* renderer;  // nullptr: OpenGL could not be asked
    Acceleration expected;
};

TEST(Acceleration, FollowsWhatTheDisplayOffers) {
    const Case cases[] = {
        {"no GPU device", false, "llvmpipe (LLVM 15.0.6, 256 bits)", Acceleration::off},
        {"no GPU device, a hardware name", false, "AMD Radeon RX 6600", Acceleration::off},
        {"GPU device, Mesa software", true, "llvmpipe (LLVM 15.0.6, 256 bits)", Acceleration::off},
        {"GPU device, softpipe", true, "softpipe", Acceleration::off},
        {"GPU device, no OpenGL", true, nullptr, Acceleration::off},
        {"GPU device, Intel", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)",
         Acceleration::engine_default},
        {"GPU device, NVIDIA", true, "NVIDIA GeForce GTX 1650/PCIe/SSE2",
         Acceleration::engine_default},
    };
    for (const auto& c : cases) {
        // A null renderer in the table becomes std::nullopt, the form choose_acceleration receives
        // when OpenGL could not be asked.
        const auto renderer =
            c.renderer ? std::optional<std::string_view>(c.renderer) : std::nullopt;
        EXPECT_EQ(choose_acceleration(c.has_render_node, renderer), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace lunavera::platform
