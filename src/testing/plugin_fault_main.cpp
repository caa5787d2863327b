// Test build of the program whose file-system plug-in cannot start: its settings section is
// not a map. It reports a window on stdout if one ever opens.
#include <cstdio>

#include "run.hpp"

int main() {
    lunavera::RunOptions options;
    options.context_body = [](lunavera::AssetTable assets) {
        auto context = lunavera::context_thread_body(std::move(assets));
        context.config.plugins["fs"] = R"(["read-only"])";
        return context;
    };
    options.on_window_open = [](lunavera::platform::Shell&) {
        std::printf("PROBE window opened\n");
        std::fflush(stdout);
    };
    return lunavera::program_entry(options);
}
