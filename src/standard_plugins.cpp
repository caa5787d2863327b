#include "standard_plugins.hpp"

#include "commands/dialog_plugin.hpp"
#include "commands/fs_plugin.hpp"
#include "commands/opener_plugin.hpp"

namespace lunavera {

void add_standard_plugins(ApplicationBuilder& builder, commands::DialogLayer& dialogs,
                          commands::LinkOpener& opener) {
    // The pickers admit the chosen files into the file-system service's scope.
    builder.add_plugin(commands::make_fs_plugin(builder.fs_scope(), builder.resources()));
    builder.add_plugin(commands::make_dialog_plugin(dialogs, builder.fs_scope()));
    builder.add_plugin(commands::make_opener_plugin(opener));
}

}  // namespace lunavera
