#pragma once
// The file-system service ("fs"): reads, folders and writes inside the permitted scope.

#include <memory>

#include "fs_scope.hpp"
#include "plugin.hpp"
#include "resource_table.hpp"
#include "service.hpp"

namespace lunavera::commands {

// `scope` is shared with the dialog service, whose pickers admit the chosen files and folders;
// line readers are kept in `resources`.
std::unique_ptr<Plugin> make_fs_plugin(
    std::shared_ptr<FsScope> scope,
    std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>());

// The bytes of the file that the call's `path` names, inside the scope; throws CommandFailure.
std::string read_file_in_scope(const FsScope& scope, const Call& call);

}  // namespace lunavera::commands
