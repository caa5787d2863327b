#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "commands/platform_services.hpp"

namespace lunavera::testing {

// Stands in for the system's save picker in test builds: answers each request with the next
// scripted choice (a path, or nothing for a cancel) and reports what was asked on stdout.
class ScriptedDialogs : public commands::DialogLayer {
  public:
    void push(std::optional<std::string> choice);
    std::optional<std::string> save_file(const commands::SaveDialogRequest& request) override;

  private:
    std::mutex mutex_;
    std::deque<std::optional<std::string>> choices_;
};

}  // namespace lunavera::testing
