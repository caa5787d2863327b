#pragma once
// The file-system service's own permitted scope: the files a save or open picker admitted and
// the folders an open picker admitted during this run. It starts empty and only grows.

#include <sys/types.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "file_write.hpp"

namespace lunavera::commands {

struct AdmittedFile {
    std::string path;  // absolute, lexically normal
    // The folder the file was chosen in, as it was then; a write goes into that folder only,
    // whatever the path's folders point to later.
    dev_t folder_device = 0;
    ino_t folder_inode = 0;
};

struct AdmittedFolder {
    std::string path;  // absolute, lexically normal
    dev_t device = 0;
    ino_t inode = 0;
    bool recursive = false;  // everything below it, or only its own entries
};

// Where an operation on a path in the scope happens: an open folder and a name inside it ("."
// for an admitted folder itself). No link on the way from the admitted folder is followed.
struct ScopedLocation {
    FileDescriptor folder;
    std::string name;
};

class FsScope {
  public:
    // Admits exactly this file (not its folder). Answers the error text when its folder cannot
    // be found.
    std::optional<std::string> admit_file(std::string_view path);
    // Admits the folder and its entries (all of them below it when `recursive`).
    std::optional<std::string> admit_folder(std::string_view path, bool recursive);

    // The admitted file with this absolute, lexically normal path.
    std::optional<AdmittedFile> find(std::string_view path) const;

    // Is the absolute, lexically normal path in the scope?
    bool allows(std::string_view path) const;

    // Opens the way to a path in the scope. Nothing when the path is outside it; an error text
    // when a folder on the way is missing, is a link, or is no longer the admitted one.
    // `make_folders` creates the missing folders below an admitted folder.
    std::optional<std::variant<ScopedLocation, std::string>> locate(
        std::string_view path, bool make_folders = false) const;

  private:
    const AdmittedFolder* folder_of(std::string_view path) const;

    mutable std::mutex mutex_;
    std::map<std::string, AdmittedFile, std::less<>> files_;
    std::map<std::string, AdmittedFolder, std::less<>> folders_;
};

}  // namespace lunavera::commands
