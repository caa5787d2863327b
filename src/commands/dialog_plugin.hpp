#pragma once
// The dialog service ("dialog"): the save picker, which admits the chosen file for the text write.

#include <memory>

#include "fs_scope.hpp"
#include "platform_services.hpp"
#include "plugin.hpp"

namespace lunavera::commands {

// `dialogs` must outlive the plug-in; `fs_scope` is the file-system service's scope.
std::unique_ptr<Plugin> make_dialog_plugin(DialogLayer& dialogs, std::shared_ptr<FsScope> fs_scope);

// Where the picker opens and what it suggests, from the page's `defaultPath`.
void apply_default_path(const std::string& default_path, SaveDialogRequest& request);

}  // namespace lunavera::commands
