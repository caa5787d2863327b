// Test build of the program: the real start-up, window, serving and bridge, plus a driver that
// reports on the page from outside. Lines it prints start with "PROBE ".
//   --script FILE   evaluate FILE as the body of an async function once the page has painted
//   --pick PATH     the next save or open picker answers PATH; --cancel-pick: the next one cancels
//   --window        report the main window's geometry, title and icon
//   --paint         report how many colours the page shows, after the script
//   --stay          keep the window open until standard input closes
//   --ui-folder DIR serve the page from the files of DIR instead of the embedded table, for an
//                   interface built against a service started by the test
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell.hpp"
#include "run.hpp"
#include "testing/scripted_dialogs.hpp"

namespace {

struct ProbeArgs {
    std::string script;
    bool window = false;
    bool paint = false;
    bool stay = false;
};

constexpr const char* kPainted =
    "await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));"
    "return document.readyState;";

void say(const std::string& line) {
    std::printf("PROBE %s\n", line.c_str());
    std::fflush(stdout);
}

void finish(lunavera::platform::Shell& shell, const ProbeArgs& args) {
    if (!args.stay) {
        shell.close_window("main");
        return;
    }
    // Close when whoever started us closes our standard input.
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(
        input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        +[](GIOChannel* channel, GIOCondition, gpointer data) -> gboolean {
            gchar buffer[256];
            gsize read = 0;
            const auto status =
                g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, nullptr);
            if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
                static_cast<lunavera::platform::Shell*>(data)->close_window("main");
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        &shell);
    g_io_channel_unref(input);
}

void after_paint(lunavera::platform::Shell& shell, const ProbeArgs& args) {
    say("painted");
    say("acceleration " + shell.acceleration("main"));
    if (args.window) {
        if (const auto g = shell.geometry("main")) {
            say("title " + g->title);
            say("window x=" + std::to_string(g->x) + " y=" + std::to_string(g->y) +
                " width=" + std::to_string(g->width) + " height=" + std::to_string(g->height) +
                " resizable=" + std::to_string(g->resizable) + " maximized=" +
                std::to_string(g->maximized) + " limits=" + std::to_string(g->has_size_limits) +
                " icon=" + std::to_string(g->icon_width));
        }
    }
    // The script runs first, so that it can wait for the page to draw before the snapshot.
    auto count_colours = [&shell, args] {
        if (!args.paint) {
            finish(shell, args);
            return;
        }
        shell.count_painted_colours("main", [&shell, args](int colours) {
            say("colours " + std::to_string(colours));
            finish(shell, args);
        });
    };
    if (args.script.empty()) {
        count_colours();
        return;
    }
    shell.evaluate("main", args.script, [count_colours](bool ok, std::string json) {
        say(std::string("result ") + (ok ? "ok " : "error ") + json);
        count_colours();
    });
}

// Every regular file of the folder, read once, by its path from the folder ("/index.html").
lunavera::AssetLookup folder_files(const std::string& folder) {
    auto files = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        (*files)["/" + std::filesystem::relative(entry.path(), folder).generic_string()] =
            bytes.str();
    }
    return [files](std::string_view key) -> std::optional<std::string> {
        const auto it = files->find(key);
        if (it == files->end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

int main(int argc, char** argv) {
    ProbeArgs args;
    lunavera::testing::ScriptedDialogs dialogs;
    std::string ui_folder;
    const std::vector<std::string> list(argv + 1, argv + argc);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& arg = list[i];
        if (arg == "--script" && i + 1 < list.size()) {
            std::ifstream file(list[++i]);
            std::stringstream text;
            text << file.rdbuf();
            args.script = text.str();
        } else if (arg == "--pick" && i + 1 < list.size()) {
            dialogs.push(list[++i]);
        } else if (arg == "--cancel-pick") {
            dialogs.push(std::nullopt);
        } else if (arg == "--window") {
            args.window = true;
        } else if (arg == "--paint") {
            args.paint = true;
        } else if (arg == "--ui-folder" && i + 1 < list.size()) {
            ui_folder = list[++i];
        } else if (arg == "--stay") {
            args.stay = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }

    lunavera::RunOptions options;
    options.dialogs = &dialogs;
    if (!ui_folder.empty()) options.files = folder_files(ui_folder);
    options.on_window_open = [args](lunavera::platform::Shell& shell) {
        shell.on_page_loaded("main", [&shell, args] {
            shell.evaluate("main", kPainted,
                           [&shell, args](bool, std::string) { after_paint(shell, args); });
        });
    };
    return lunavera::program_entry(options);
}
