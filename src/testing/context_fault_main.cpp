// Test build of the program whose configuration record faults while it is built.
#include <stdexcept>

#include "run.hpp"

int main() {
    lunavera::RunOptions options;
    options.context_body = [](lunavera::AssetTable) -> lunavera::ShellContext {
        throw std::runtime_error("forced fault while building the configuration record");
    };
    return lunavera::program_entry(options);
}
