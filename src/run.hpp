#pragma once

#include <functional>

#include "asset_serving.hpp"
#include "config/shell_context.hpp"

namespace lunavera {

namespace commands {
class DialogLayer;
}
namespace platform {
class Shell;
}

// What a test build of the program may change; the program itself uses the defaults.
struct RunOptions {
    std::function<ShellContext(AssetTable)> context_body = context_thread_body;
    // Replaces the system's save picker (test builds drive it themselves).
    commands::DialogLayer* dialogs = nullptr;
    // Serves the page from these files instead of the embedded table (test builds).
    AssetLookup files;
    // Called on the UI thread once the main window exists.
    std::function<void(platform::Shell&)> on_window_open;
};

// Start-up: builder, plug-ins, command handler, configuration record on the context thread,
// application, event loop. Never returns: the process ends with status 0 when the last window
// closes, or 101 when start-up fails.
[[noreturn]] void run();
[[noreturn]] void run_with(const RunOptions& options);

// The process entry: runs `run` and turns a fatal error escaping it into status 101.
int program_entry(const RunOptions& options = {});

}  // namespace lunavera
