// Test build of the program whose configuration record faults while it is built; it reports
// a window on stdout if one ever opens.
#include <cstdio>
#include <stdexcept>

#include "run.hpp"

int main() {
    lunavera::RunOptions options;
    options.context_body = [](lunavera::AssetTable) -> lunavera::ShellContext {
        throw std::runtime_error("forced fault while building the configuration record");
    };
    // Shows on stdout if a window ever opens.
    options.on_window_open = [](lunavera::platform::Shell&) {
        std::printf("PROBE window opened\n");
        std::fflush(stdout);
    };
    return lunavera::program_entry(options);
}
