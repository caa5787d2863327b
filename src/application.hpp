#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app_builder.hpp"
#include "asset_serving.hpp"
#include "commands/event_hub.hpp"
#include "commands/task_pool.hpp"
#include "config/shell_context.hpp"
#include "platform/shell.hpp"

namespace lunavera {

inline constexpr const char* kAppScheme = "lunavera";
inline constexpr const char* kAppOrigin = "lunavera://localhost";

// The running shell: the configuration record, the plug-ins, the dispatcher and the platform.
class Application {
  public:
    // Starts the platform with the record's data folder, the embedded files (or `files`, in
    // test builds) and the start-up scripts, then the core services and the plug-ins (each
    // with its settings section), and connects the page's calls to the dispatcher.
    static platform::Result<std::unique_ptr<Application>> build(ApplicationBuilder builder,
                                                                ShellContext context,
                                                                platform::Shell& shell,
                                                                AssetLookup files = {});

    // Creates the windows marked for start (only "main").
    std::optional<platform::Error> open_start_windows();

    const ShellContext& context() const { return context_; }

    Application(ApplicationBuilder builder, ShellContext context, platform::Shell& shell);

  private:
    ApplicationBuilder builder_;
    ShellContext context_;
    platform::Shell& shell_;
    // Plug-in commands run here; a waiting picker holds only its own task thread.
    commands::TaskPool tasks_{4};
    std::shared_ptr<commands::EventHub> events_;
    std::map<std::string, std::unique_ptr<commands::Plugin>, std::less<>> core_services_;
    std::unique_ptr<commands::Dispatcher> dispatcher_;
};

// The web view's data folder: the identifier under the user's data folder.
std::string web_view_data_directory(const ShellContext& context);

}  // namespace lunavera
