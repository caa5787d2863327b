/*
 * Keeps the set of files and folders admitted during the run and turns a path inside that set into
 * an open folder plus a name. Admission records the device and inode of the folder involved, so a
 * later open can tell whether the same folder still sits at that path. `allows` and `locate` share
 * `folder_of`, which climbs from the path towards the root until it meets an admitted folder that
 * reaches it. All map access happens under `mutex_`; `locate` copies the folder it found and does
 * the folder walk after releasing the lock.
 */
#include "fs_scope.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "os_error.hpp"
#include "path_text.hpp"

namespace lunavera::commands {

namespace {

// Uses stat, which follows links, so a link to a folder records the target's identity. Returns
// nothing on success, the system's error text otherwise, and ENOTDIR's text for anything that is
// not a folder.
std::optional<std::string> folder_identity(const std::string& folder, dev_t& device, ino_t& inode) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return os_error_text(errno);
    if (!S_ISDIR(info.st_mode)) return os_error_text(ENOTDIR);
    device = info.st_dev;
    inode = info.st_ino;
    return std::nullopt;
}

// Opens a folder by path and checks that it is still the one that was admitted.
std::variant<FileDescriptor, std::string> open_same_folder(const std::string& path, dev_t device,
                                                           ino_t inode) {
    // O_PATH gives a handle usable only as a base for the *at calls, without needing read
    // permission on the folder.
    FileDescriptor folder(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return os_error_text(errno);
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0) return os_error_text(errno);
    // A different folder now at the same path, for example one moved into its place, is reported
    // as ENOENT rather than used.
    if (info.st_dev != device || info.st_ino != inode) return os_error_text(ENOENT);
    return folder;
}

}  // namespace

// The file itself need not exist, since it may be a save target; only its parent has to be a
// folder. Admitting the same path again replaces the recorded folder identity with the current
// one.
std::optional<std::string> FsScope::admit_file(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) return os_error_text(EINVAL);
    AdmittedFile file;
    file.path = absolute_lexical_path(path);
    const std::string folder = std::filesystem::path(file.path).parent_path().string();
    if (auto error = folder_identity(folder, file.folder_device, file.folder_inode)) return error;
    std::lock_guard lock(mutex_);
    // The key is copied before `file` is moved, so it does not depend on the order in which the
    // two arguments are evaluated.
    std::string key = file.path;
    files_.insert_or_assign(std::move(key), std::move(file));
    return std::nullopt;
}

std::optional<std::string> FsScope::admit_folder(std::string_view path, bool recursive) {
    if (path.find('\0') != std::string_view::npos) return os_error_text(EINVAL);
    AdmittedFolder folder;
    folder.path = absolute_lexical_path(path);
    while (folder.path.size() > 1 && folder.path.ends_with('/')) folder.path.pop_back();
    folder.recursive = recursive;
    if (auto error = folder_identity(folder.path, folder.device, folder.inode)) return error;
    std::lock_guard lock(mutex_);
    // A new key default-constructs with `recursive` false, so the OR below only carries over an
    // earlier recursive admission.
    auto& kept = folders_[folder.path];
    // A folder admitted recursively once stays so.
    folder.recursive = folder.recursive || kept.recursive;
    kept = std::move(folder);
    return std::nullopt;
}

std::optional<AdmittedFile> FsScope::find(std::string_view path) const {
    std::lock_guard lock(mutex_);
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

// Expects the caller to hold `mutex_`. Depth counts the steps climbed: 0 is the path itself, 1 its
// parent. For "/a" admitted non-recursively, "/a/b" matches at depth 1. "/a/b/c" reaches "/a" at
// depth 2 and is refused there, and the climb then continues to "/" in case a recursive folder
// sits higher.
const AdmittedFolder* FsScope::folder_of(std::string_view path) const {
    // The nearest admitted folder above (or at) the path that reaches it.
    std::string_view rest = path;
    std::size_t depth = 0;
    while (true) {
        const auto it = folders_.find(rest);
        if (it != folders_.end() && (depth <= 1 || it->second.recursive)) return &it->second;
        if (rest.size() <= 1) return nullptr;
        const auto slash = rest.rfind('/');
        if (slash == std::string_view::npos) return nullptr;
        // A slash at index 0 means the parent is the root, so the cut keeps "/" instead of an
        // empty view.
        rest = rest.substr(0, slash == 0 ? 1 : slash);
        ++depth;
    }
}

bool FsScope::allows(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return files_.contains(path) || folder_of(path) != nullptr;
}

// The outer optional is empty when the path is outside the scope. Inside it, the variant holds
// either the location or an error text.
std::optional<std::variant<ScopedLocation, std::string>> FsScope::locate(std::string_view path,
                                                                         bool make_folders) const {
    AdmittedFolder folder;
    {
        std::lock_guard lock(mutex_);
        // An exactly admitted file wins over any folder. Its own recorded folder is reopened and
        // checked while the lock is still held.
        if (const auto it = files_.find(path); it != files_.end()) {
            const std::filesystem::path file(it->second.path);
            auto opened = open_same_folder(file.parent_path().string(), it->second.folder_device,
                                           it->second.folder_inode);
            if (auto* error = std::get_if<std::string>(&opened)) return *error;
            return ScopedLocation{std::move(std::get<FileDescriptor>(opened)),
                                  file.filename().string()};
        }
        const auto* found = folder_of(path);
        if (!found) return std::nullopt;
        // Copying the entry lets the lock go before the file-system calls. It also keeps a later
        // re-admission, which reassigns the map value, from changing the entry during the walk.
        folder = *found;
    }
    auto opened = open_same_folder(folder.path, folder.device, folder.inode);
    if (auto* error = std::get_if<std::string>(&opened)) return *error;
    FileDescriptor at = std::move(std::get<FileDescriptor>(opened));
    // `folder_of` found the folder as a prefix of the path, so equal lengths mean the path is the
    // admitted folder itself.
    if (path.size() == folder.path.size()) return ScopedLocation{std::move(at), "."};

    // Walk down from the admitted folder, never through a link.
    const std::filesystem::path below =
        std::filesystem::path(std::string(path)).lexically_relative(folder.path);
    std::vector<std::string> names;
    for (const auto& part : below) names.push_back(part.string());
    // Every component but the last must be a folder and is entered one at a time from the current
    // handle. The last component is returned as the name.
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        // A folder that already exists is not an error, so repeated calls with `make_folders`
        // succeed. The 0777 mode is reduced by the process umask.
        if (make_folders && ::mkdirat(at.get(), names[i].c_str(), 0777) != 0 && errno != EEXIST) {
            return os_error_text(errno);
        }
        FileDescriptor next(
            ::openat(at.get(), names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) return os_error_text(errno);
        at = std::move(next);
    }
    return ScopedLocation{std::move(at), names.back()};
}

}  // namespace lunavera::commands
