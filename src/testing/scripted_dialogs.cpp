/*
 * Replays queued picker answers in push order, shared across threads under one mutex, and prints
 * each request as a PROBE line so a test can check what was asked.
 */
#include "testing/scripted_dialogs.hpp"

#include <cstdio>

namespace lunavera::testing {

void ScriptedDialogs::push(std::optional<std::string> choice) {
    std::lock_guard lock(mutex_);
    choices_.push_back(std::move(choice));
}

std::optional<std::string> ScriptedDialogs::save_file(const commands::SaveDialogRequest& request) {
    std::string filters;
    for (const auto& filter : request.filters) {
        filters += filter.name + ":";
        for (const auto& extension : filter.extensions) filters += extension + ",";
    }
    // Each filter is written as its name, a colon, then each extension followed by a comma, e.g.
    // Images:png,jpg, for one filter.
    std::printf("PROBE picker window=%s folder=%s name=%s filters=%s\n",
                request.window_label.c_str(), request.folder.value_or("").c_str(),
                request.file_name.value_or("").c_str(), filters.c_str());
    std::fflush(stdout);
    return next_choice();
}

std::optional<std::vector<std::string>> ScriptedDialogs::open_files(
    const commands::OpenDialogRequest& request) {
    // The directory and multiple flags print as 0 or 1.
    std::printf("PROBE open-picker window=%s directory=%d multiple=%d\n",
                request.window_label.c_str(), request.directory, request.multiple);
    std::fflush(stdout);
    auto choice = next_choice();
    // A scripted cancel or an empty queue cancels; otherwise the open picker returns the one
    // scripted path, even when multiple files were allowed.
    if (!choice) return std::nullopt;
    return std::vector<std::string>{std::move(*choice)};
}

bool ScriptedDialogs::message(const commands::MessageDialogRequest& request) {
    std::printf("PROBE message window=%s text=%s\n", request.window_label.c_str(),
                request.message.c_str());
    std::fflush(stdout);
    return true;
}

std::optional<std::string> ScriptedDialogs::next_choice() {
    std::lock_guard lock(mutex_);
    if (choices_.empty()) return std::nullopt;
    auto choice = std::move(choices_.front());
    choices_.pop_front();
    return choice;
}

}  // namespace lunavera::testing
