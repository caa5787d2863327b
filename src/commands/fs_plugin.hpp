#pragma once
// The file-system service ("fs"): the text write, checked against the permitted scope.

#include <memory>

#include "fs_scope.hpp"
#include "plugin.hpp"

namespace lunavera::commands {

// `scope` is shared with the dialog service, whose save picker admits the chosen file.
std::unique_ptr<Plugin> make_fs_plugin(std::shared_ptr<FsScope> scope);

}  // namespace lunavera::commands
