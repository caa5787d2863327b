#pragma once

#include "app_builder.hpp"
#include "commands/platform_services.hpp"

namespace lunavera {

// Adds the file-system service, the dialog service and the link opener, in this order.
void add_standard_plugins(ApplicationBuilder& builder, commands::DialogLayer& dialogs,
                          commands::LinkOpener& opener);

}  // namespace lunavera
