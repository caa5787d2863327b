#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/platform_services.hpp"

namespace lunavera::testing {

// Stands in for the system's pickers in test builds: answers each save or open request with the
// next scripted choice (a path, or nothing for a cancel) and reports what was asked on stdout.
// Messages are reported and answered as if Ok or Yes was pressed.
class ScriptedDialogs : public commands::DialogLayer {
  public:
    void push(std::optional<std::string> choice);
    std::optional<std::string> save_file(const commands::SaveDialogRequest& request) override;
    std::optional<std::vector<std::string>> open_files(
        const commands::OpenDialogRequest& request) override;
    bool message(const commands::MessageDialogRequest& request) override;

  private:
    std::optional<std::string> next_choice();

    std::mutex mutex_;
    std::deque<std::optional<std::string>> choices_;
};

}  // namespace lunavera::testing
