#include "run.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "application.hpp"
#include "commands/handle_command.hpp"
#include "context_thread.hpp"
#include "platform/shell.hpp"
#include "standard_plugins.hpp"
#include "tools/embedded_assets.hpp"

namespace lunavera {

namespace {

constexpr int kStartFailure = 101;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(kStartFailure);
}

}  // namespace

void run_with(const RunOptions& options) {
    // The platform object only holds state until it is started in step 5.
    platform::Shell shell;
    commands::DialogLayer& dialogs = options.dialogs ? *options.dialogs : shell.dialogs();

    // 1. The builder, with this run's invoke key.
    ApplicationBuilder builder;
    // 2. The file system, the dialogs, the link opener (clicked links open outside).
    add_standard_plugins(builder, dialogs, shell.opener());
    // 3. The program's own commands.
    builder.set_command_handler(
        [](commands::CommandRequest& request) { return commands::handle_command(request); });

    // 4. The configuration record, built on its own thread and joined at once.
    const auto body = options.context_body;
    auto outcome =
        run_context_thread<ShellContext>([&body] { return body(embedded_asset_table()); });
    if (auto* error = std::get_if<ThreadStartError>(&outcome)) {
        fail("unable to create thread with 8MiB stack: " + error->message);
    }
    if (std::holds_alternative<ThreadFault>(outcome)) {
        fail("the shell configuration record failed during its creation");
    }

    // 5. The application: runtime, web view context, custom scheme, bridge, dispatcher.
    auto built = Application::build(std::move(builder), std::move(std::get<ShellContext>(outcome)),
                                    shell, options.files);
    if (auto* error = std::get_if<platform::Error>(&built)) {
        fail("error while running the application: " + error->message);
    }
    auto& app = *std::get<std::unique_ptr<Application>>(built);

    // 6. The event loop; the main window is created as it starts.
    shell.dispatch([&app, &shell, &options] {
        if (auto error = app.open_start_windows()) fail("Failed to setup app: " + error->message);
        if (options.on_window_open) options.on_window_open(shell);
    });
    shell.run();
    std::fflush(stdout);
    // Task threads may still wait on a picker; the process ends here with them.
    std::exit(0);
}

void run() { run_with(RunOptions{}); }

int program_entry(const RunOptions& options) {
    try {
        run_with(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fatal error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "fatal error: unknown\n");
    }
    return kStartFailure;
}

}  // namespace lunavera
