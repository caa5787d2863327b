#pragma once
// The file-system service's own permitted scope: the files that a save picker admitted during
// this run. It starts empty and only grows.

#include <sys/types.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace lunavera::commands {

struct AdmittedFile {
    std::string path;  // absolute, lexically normal
    // The folder the file was chosen in, as it was then; a write goes into that folder only,
    // whatever the path's folders point to later.
    dev_t folder_device = 0;
    ino_t folder_inode = 0;
};

class FsScope {
  public:
    // Admits exactly this file (not its folder). Answers the error text when its folder cannot
    // be found.
    std::optional<std::string> admit_file(std::string_view path);

    // The admitted file with this absolute, lexically normal path.
    std::optional<AdmittedFile> find(std::string_view path) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, AdmittedFile, std::less<>> files_;
};

}  // namespace lunavera::commands
