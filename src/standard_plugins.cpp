#include "standard_plugins.hpp"

#include "commands/dialog_plugin.hpp"
#include "commands/fs_plugin.hpp"
#include "commands/opener_plugin.hpp"

namespace lunavera {

void add_standard_plugins(ApplicationBuilder& builder, commands::DialogLayer& dialogs,
                          commands::LinkOpener& opener) {
    // The picker admits the chosen file into the file-system service's scope.
    auto scope = std::make_shared<commands::FsScope>();
    builder.add_plugin(commands::make_fs_plugin(scope));
    builder.add_plugin(commands::make_dialog_plugin(dialogs, scope));
    builder.add_plugin(commands::make_opener_plugin(opener));
}

}  // namespace lunavera
