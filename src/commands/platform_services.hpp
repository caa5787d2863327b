#pragma once
// What the commands need from the platform. The real implementations are the platform
// layer's (GTK file chooser, the system's URI handler); tests use doubles.

#include <optional>
#include <string>
#include <vector>

namespace lunavera::commands {

struct DialogFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot, e.g. "csv"
};

struct SaveDialogRequest {
    std::string window_label;  // the picker is modal to this window
    std::optional<std::string> title;
    std::optional<std::string> folder;     // folder to open the picker in
    std::optional<std::string> file_name;  // suggested name
    std::vector<DialogFilter> filters;
    bool can_create_directories = false;
};

class DialogLayer {
  public:
    virtual ~DialogLayer() = default;
    // Shows the save picker and blocks until the user answers; called on a task thread, never
    // on the UI thread. Answers the chosen file's path, or nothing when cancelled.
    virtual std::optional<std::string> save_file(const SaveDialogRequest& request) = 0;
};

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    // Hands the address to the system's handler. Answers an error text on failure.
    virtual std::optional<std::string> open_url(const std::string& url) = 0;
};

}  // namespace lunavera::commands
