#pragma once

#include <memory>
#include <string>

#include "commands/dispatcher.hpp"
#include "commands/fs_scope.hpp"
#include "commands/resource_table.hpp"
#include "plugin_list.hpp"

namespace lunavera {

// What the shell is assembled from before the configuration record exists: this run's invoke
// key, the plug-ins and the command handler.
class ApplicationBuilder {
  public:
    // Draws the invoke key; throws std::system_error when the random generator fails.
    ApplicationBuilder();

    void add_plugin(std::unique_ptr<commands::Plugin> plugin) { plugins_.add(std::move(plugin)); }
    void set_command_handler(commands::CommandHandler handler) { handler_ = std::move(handler); }

    const std::string& invoke_key() const { return invoke_key_; }
    const PluginList& plugins() const { return plugins_; }
    const commands::CommandHandler& command_handler() const { return handler_; }

    // Shared by the plug-ins and the core services: the file-system scope that the pickers
    // admit to, and the objects the page holds by number.
    const std::shared_ptr<commands::FsScope>& fs_scope() const { return fs_scope_; }
    const std::shared_ptr<commands::ResourceTable>& resources() const { return resources_; }

  private:
    std::string invoke_key_;
    PluginList plugins_;
    commands::CommandHandler handler_;
    std::shared_ptr<commands::FsScope> fs_scope_ = std::make_shared<commands::FsScope>();
    std::shared_ptr<commands::ResourceTable> resources_ =
        std::make_shared<commands::ResourceTable>();
};

}  // namespace lunavera
