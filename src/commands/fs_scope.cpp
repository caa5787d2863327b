#include "fs_scope.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "os_error.hpp"
#include "path_text.hpp"

namespace lunavera::commands {

std::optional<std::string> FsScope::admit_file(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return os_error_text(EINVAL);
    AdmittedFile file;
    file.path = absolute_lexical_path(path);
    const std::string folder = std::filesystem::path(file.path).parent_path().string();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return os_error_text(errno);
    if (!S_ISDIR(info.st_mode)) return os_error_text(ENOTDIR);
    file.folder_device = info.st_dev;
    file.folder_inode = info.st_ino;
    std::lock_guard lock(mutex_);
    std::string key = file.path;
    files_.insert_or_assign(std::move(key), std::move(file));
    return std::nullopt;
}

std::optional<AdmittedFile> FsScope::find(std::string_view path) const {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

}  // namespace lunavera::commands
