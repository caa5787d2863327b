/*
 * Drives the Dispatcher through the program's real wiring: real grants, the fs, dialog and opener
 * plug-ins and handle_command, with doubles for the dialogs and the opener. A table of routes
 * checks each reply's outcome and JSON text. Separate tests cover a wrong invoke key, names that
 * are not UTF-8, which calls consult the grants, throwing handlers, and calls from several threads
 * through a task pool. Every test reads its replies back through ReplyBox, whose count must be
 * one.
 */
#include "dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <sstream>

#include "dialog_plugin.hpp"
#include "fs_plugin.hpp"
#include "grant_lookup.hpp"
#include "handle_command.hpp"
#include "invoke_key.hpp"
#include "opener_plugin.hpp"
#include "task_pool.hpp"
#include "test_support.hpp"

namespace lunavera::commands {
namespace {

using testing::FakeDialogs;
using testing::FakeOpener;
using testing::json_quoted;
using testing::ReplyBox;

constexpr std::string_view local_origin = "lunavera://localhost";

// The program's wiring, with the platform doubles and the real grants.
struct Shell {
    CommandGrants grants = build_command_grants();
    FakeDialogs dialogs;
    FakeOpener opener;
    // One scope object is handed to both the fs and dialog plug-ins, so a file a test admits
    // becomes writable through fs.
    std::shared_ptr<FsScope> scope = std::make_shared<FsScope>();
    std::map<std::string, std::unique_ptr<Plugin>, std::less<>> plugins;
    std::ostringstream diagnostics;
    std::string key = make_invoke_key();
    // Counts every grant question the dispatcher asks, so tests can prove that own commands and
    // wrong keys skip the lookup. It is atomic because the concurrent test dispatches from four
    // threads.
    std::atomic<int> grant_questions = 0;
    std::unique_ptr<Dispatcher> dispatcher;

    // An empty TaskRunner makes plug-in commands run inline inside dispatch; with_dialog false
    // leaves the dialog plug-in unregistered while its grants stay.
    explicit Shell(TaskRunner tasks = {}, bool with_dialog = true) {
        plugins.emplace("fs", make_fs_plugin(scope));
        if (with_dialog) plugins.emplace("dialog", make_dialog_plugin(dialogs, scope));
        plugins.emplace("opener", make_opener_plugin(opener));
        // The lookup is given the program's own origin; the route table shows grants refused for
        // any other origin or window.
        auto lookup = make_grant_lookup(grants, std::string(local_origin));
        dispatcher = std::make_unique<Dispatcher>(DispatcherParts{
            key,
            [this, lookup](std::string_view k, std::string_view w, std::string_view o) {
                ++grant_questions;
                return lookup(k, w, o);
            },
            [this](std::string_view name) -> Plugin* {
                // The std::less<> comparator lets find take the string_view without building a
                // std::string.
                const auto it = plugins.find(name);
                return it == plugins.end() ? nullptr : it->second.get();
            },
            handle_command, std::move(tasks), &diagnostics});
    }

    // Builds a call that passes every check up to routing: this run's key, window "main" and the
    // local origin. Tests overwrite single fields to make one check fail.
    CommandRequest request(std::string command, Payload payload, ReplyBox& box) {
        CommandRequest r;
        r.command = std::move(command);
        r.payload = std::move(payload);
        r.invoke_key = key;
        r.window_label = "main";
        r.origin = std::string(local_origin);
        r.responder = box.responder();
        return r;
    }
};

struct RouteCase {
    const char* name;
    const char* command;
    const char* payload;
    const char* window;
    const char* origin;
    bool ok;
    const char* answer;  // the reply's JSON
};

void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.name; }

// Refusals come from three places: the grant lookup ("not allowed by ACL"), the plug-in lookup
// ("plugin … not found") and the command lookup ("Command … not found"); every other answer comes
// from the plug-ins or handle_command. Own commands pass from any window or origin, while granted
// plug-in commands fail from "other" or from a remote origin.
const RouteCase route_cases[] = {
    {"Greet", "greet", R"({"name":"Deniz"})", "main", "lunavera://localhost", true,
     R"("Hello, Deniz! This greeting comes from the desktop program.")"},
    {"OwnCommandFromAnotherWindow", "greet", R"({"name":"x"})", "other", "https://uzak.example",
     true, R"("Hello, x! This greeting comes from the desktop program.")"},
    {"CaseDiffers", "Save_csv", R"({"path":"x","content":"y"})", "main", "lunavera://localhost",
     false, R"("Command Save_csv not found")"},
    {"UnknownOwnCommand", "print", "{}", "main", "lunavera://localhost", false,
     R"("Command print not found")"},
    {"UngrantedPluginCommand", "plugin:fs|remove", R"({"path":"/"})", "main",
     "lunavera://localhost", false, R"("Command plugin:fs|remove not allowed by ACL")"},
    {"UnknownPlugin", "plugin:shell|execute", "{}", "main", "lunavera://localhost", false,
     R"("Command plugin:shell|execute not allowed by ACL")"},
    {"PrefixWithoutCommand", "plugin:", "{}", "main", "lunavera://localhost", false,
     R"("Command plugin: not allowed by ACL")"},
    {"GrantedFromAnotherWindow", "plugin:dialog|save", R"({"options":{}})", "other",
     "lunavera://localhost", false, R"("Command plugin:dialog|save not allowed by ACL")"},
    {"GrantedFromARemotePage", "plugin:dialog|save", R"({"options":{}})", "main",
     "https://uzak.example", false, R"("Command plugin:dialog|save not allowed by ACL")"},
    {"GrantedButNotACommand", "plugin:fs|scope-app-index", "{}", "main", "lunavera://localhost",
     false, R"("Command plugin:fs|scope-app-index not found")"},
    {"TrayIsNotStarted", "plugin:tray|new", "{}", "main", "lunavera://localhost", false,
     R"("plugin tray not found")"},
    {"SaveCancelled", "plugin:dialog|save", R"({"options":{"defaultPath":"r.csv"}})", "main",
     "lunavera://localhost", true, "null"},
    {"TextWriteNotAdmitted", "plugin:fs|write_text_file", nullptr, "main", "lunavera://localhost",
     false, R"("forbidden path: /yok/gun.csv")"},
    {"OpenMail", "plugin:opener|open_url", R"({"url":"mailto:info@lunavera.example"})", "main",
     "lunavera://localhost", true, "null"},
    {"OpenPhone", "plugin:opener|open_url", R"({"url":"tel:+902120000000"})", "main",
     "lunavera://localhost", true, "null"},
    {"OpenHttp", "plugin:opener|open_url", R"({"url":"http://lunavera.example/a?b=c"})", "main",
     "lunavera://localhost", true, "null"},
    {"OpenHttps", "plugin:opener|open_url", R"({"url":"https://lunavera.example/"})", "main",
     "lunavera://localhost", true, "null"},
    {"OpenFileRefused", "plugin:opener|open_url", R"({"url":"file:///etc/passwd"})", "main",
     "lunavera://localhost", false, R"("Not allowed to open url file:///etc/passwd")"},
    {"OpenScriptRefused", "plugin:opener|open_url", R"j({"url":"javascript:alert(1)"})j", "main",
     "lunavera://localhost", false, R"j("Not allowed to open url javascript:alert(1)")j"},
    {"OpenUpperCaseSchemeRefused", "plugin:opener|open_url", R"({"url":"HTTPS://x.example"})",
     "main", "lunavera://localhost", false, R"("Not allowed to open url HTTPS://x.example")"},
    {"OpenWithoutUrl", "plugin:opener|open_url", "{}", "main", "lunavera://localhost", false,
     R"("invalid args `url` for command `open_url`: command open_url missing required key url")"},
    {"RevealItem", "plugin:opener|reveal_item_in_dir", R"({"path":"/"})", "main",
     "lunavera://localhost", true, "null"},
    {"RevealMissingItem", "plugin:opener|reveal_item_in_dir", R"({"path":"/yok/gun.csv"})", "main",
     "lunavera://localhost", false, R"("path does not exist: /yok/gun.csv")"},
    {"PayloadNotJson", "plugin:opener|open_url", R"({"url":"a\udc00"})", "main",
     "lunavera://localhost", false,
     R"("invalid args `url` for command `open_url`: illegal trailing surrogate at line 1 column 16")"},
};

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, AnswersOnce) {
    const auto& c = GetParam();
    Shell shell;
    ReplyBox box;
    // A null payload selects a one-byte raw body for the text write. Its path travels as the
    // percent-encoded header "%2Fyok%2Fgun.csv", which decodes to /yok/gun.csv. Its options header
    // is not JSON, so the defaults apply. That path was never admitted, so the reply is forbidden.
    Payload payload = c.payload ? Payload(JsonPayload{c.payload}) : Payload(BytesPayload{{'x'}});
    auto request = shell.request(c.command, std::move(payload), box);
    if (!c.payload) request.headers = {{"path", "%2Fyok%2Fgun.csv"}, {"options", "undefined"}};
    request.window_label = c.window;
    request.origin = c.origin;
    // Every route, refused or not, returns true and leaves diagnostics empty; only a key mismatch
    // writes there.
    EXPECT_TRUE(shell.dispatcher->dispatch(std::move(request)));
    ASSERT_EQ(box.count, 1);
    EXPECT_EQ(box.reply->ok, c.ok);
    EXPECT_EQ(box.reply->json, c.answer);
    EXPECT_TRUE(shell.diagnostics.str().empty());
}

INSTANTIATE_TEST_SUITE_P(Dispatcher, Routing, ::testing::ValuesIn(route_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dispatcher, AWrongKeyIsDroppedWithOneLineThatShowsNoKey) {
    // The wrong keys cover an empty key, a short one, a well-formed key from make_invoke_key that
    // differs from this run's, and a very long one.
    for (const std::string& wrong :
         {std::string(), std::string("Zz9"), make_invoke_key(), std::string(100000, 'k')}) {
        Shell shell;
        ReplyBox box;
        auto request = shell.request("greet", JsonPayload{R"({"name":"x"})"}, box);
        request.invoke_key = wrong;
        EXPECT_FALSE(shell.dispatcher->dispatch(std::move(request)));
        EXPECT_EQ(box.count, 0);
        const std::string line = shell.diagnostics.str();
        // Exactly one line is logged, and it contains neither this run's key nor the wrong one.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
        EXPECT_EQ(line.find(shell.key), std::string::npos);
        // Skipped for the empty key, because an empty string is found in any text.
        if (!wrong.empty()) {
            EXPECT_EQ(line.find(wrong), std::string::npos);
        }
        // The key check precedes the grant lookup, so no grant question is asked.
        EXPECT_EQ(shell.grant_questions, 0);
    }
}

TEST(Dispatcher, AnswersStayValidJsonForANameThatIsNotUtf8) {
    Shell shell;
    ReplyBox box;
    // Bytes 0xFF and 0xFE are not UTF-8; the expected reply has each one replaced by U+FFFD, so
    // the JSON text stays valid.
    shell.dispatcher->dispatch(shell.request("gr\xff\xfe", JsonPayload{"{}"}, box));
    ASSERT_EQ(box.count, 1);
    EXPECT_EQ(box.reply->json, "\"Command gr\xEF\xBF\xBD\xEF\xBF\xBD not found\"");
}

TEST(Dispatcher, OwnCommandsAreNotLookedUpInTheGrants) {
    Shell shell;
    ReplyBox box;
    // save_csv is an own command and consults no grants; the plug-in call that follows asks
    // exactly once.
    shell.dispatcher->dispatch(shell.request("save_csv", JsonPayload{"{}"}, box));
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(shell.grant_questions, 0);
    ReplyBox other;
    shell.dispatcher->dispatch(
        shell.request("plugin:dialog|save", JsonPayload{R"({"options":{}})"}, other));
    EXPECT_EQ(shell.grant_questions, 1);
}

TEST(Dispatcher, AGrantedPluginThatIsNotRegisteredIsNotFound) {
    // With the dialog plug-in unregistered its grant still passes, so the refusal comes from the
    // plug-in lookup.
    Shell shell({}, /*with_dialog=*/false);
    ReplyBox box;
    shell.dispatcher->dispatch(
        shell.request("plugin:dialog|save", JsonPayload{R"({"options":{}})"}, box));
    ASSERT_EQ(box.count, 1);
    EXPECT_EQ(box.reply->json, json_quoted("plugin dialog not found"));
}

TEST(Dispatcher, AThrowingHandlerStillAnswers) {
    ReplyBox box;
    // A bare Dispatcher with only a key and a throwing handler. The null diagnostics pointer is
    // never touched, because the key matches and nothing is logged.
    Dispatcher dispatcher(
        DispatcherParts{"k",
                        {},
                        {},
                        [](CommandRequest&) -> bool { throw std::runtime_error("out of memory"); },
                        {},
                        nullptr});
    CommandRequest request;
    request.command = "greet";
    request.invoke_key = "k";
    request.responder = box.responder();
    EXPECT_TRUE(dispatcher.dispatch(std::move(request)));
    ASSERT_EQ(box.count, 1);
    EXPECT_EQ(box.reply->json, json_quoted("out of memory"));
}

TEST(Dispatcher, OpenerErrorsReachThePage) {
    Shell shell;
    // The fake opener records the URL and then fails; the failure text reaches the page unchanged.
    shell.opener.error = "Operation not supported";
    ReplyBox box;
    shell.dispatcher->dispatch(shell.request("plugin:opener|open_url",
                                             JsonPayload{R"({"url":"https://x.example"})"}, box));
    ASSERT_EQ(box.count, 1);
    EXPECT_EQ(box.reply->json, json_quoted("Operation not supported"));
    EXPECT_EQ(shell.opener.opened, std::vector<std::string>{"https://x.example"});
}

// Exports from several screens at once: every call is answered once, each admitted file gets
// exactly its own text, and nothing is written outside the admitted files.
TEST(Dispatcher, ConcurrentCallsAreEachAnsweredOnce) {
    testing::TempFolder folder;
    constexpr int files = 16;
    constexpr int rounds = 8;
    // Each iteration n uses four replies: boxes 4n to 4n+3 hold the admitted write, the unadmitted
    // neighbour write, save_csv and the dialog save. With 16 files and 8 rounds that makes 512
    // boxes.
    std::vector<ReplyBox> boxes(files * rounds * 4);
    {
        // The pool is built first and so destroyed last. The Shell, whose plug-ins the queued
        // tasks use, is destroyed before it.
        TaskPool pool(4);
        Shell shell(pool.runner());
        shell.dialogs.answer = folder / "secilen.csv";
        for (int i = 0; i < files; ++i)
            ASSERT_FALSE(shell.scope->admit_file(folder / ("f" + std::to_string(i))));
        std::vector<std::thread> callers;
        for (int t = 0; t < 4; ++t) {
            callers.emplace_back([&, t] {
                // Thread t takes n = t, t+4, …, so the four threads split n from 0 to 127. Each of
                // the 16 names is written 8 times, sometimes from different threads at once.
                for (int n = t; n < files * rounds; n += 4) {
                    const std::string name = "f" + std::to_string(n % files);
                    const std::string text = "satır " + name + "\n";
                    auto write =
                        shell.request("plugin:fs|write_text_file",
                                      BytesPayload{{text.begin(), text.end()}}, boxes[4 * n]);
                    // The raw-bytes write takes its path from the header, unencoded here.
                    write.headers = {{"path", folder / name}};
                    shell.dispatcher->dispatch(std::move(write));
                    auto neighbour = shell.request("plugin:fs|write_text_file", BytesPayload{{'x'}},
                                                   boxes[4 * n + 1]);
                    // The g files were never admitted, so these writes are refused.
                    neighbour.headers = {{"path", folder / ("g" + std::to_string(n))}};
                    shell.dispatcher->dispatch(std::move(neighbour));
                    shell.dispatcher->dispatch(
                        shell.request("save_csv",
                                      JsonPayload{R"({"path":)" +
                                                  json_quoted(folder / ("s" + std::to_string(n))) +
                                                  R"(,"content":"s"})"},
                                      boxes[4 * n + 2]));
                    shell.dispatcher->dispatch(shell.request(
                        "plugin:dialog|save", JsonPayload{R"({"options":{}})"}, boxes[4 * n + 3]));
                }
            });
        }
        for (auto& caller : callers) caller.join();
        // Wait for the task threads to answer every call before the pool goes away.
        for (auto& box : boxes) {
            // dispatch returns once a plug-in task is queued, so each box is polled under its
            // mutex until its reply arrives.
            while (true) {
                std::lock_guard lock(box.mutex);
                if (box.count > 0) break;
                std::this_thread::yield();
            }
        }
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        ASSERT_EQ(boxes[i].count, 1) << i;
        // Only the neighbour writes fail; the admitted writes, save_csv and the dialog saves all
        // succeed.
        const bool neighbour = i % 4 == 1;
        EXPECT_EQ(boxes[i].reply->ok, !neighbour) << boxes[i].reply->json;
    }
    for (int i = 0; i < files; ++i) {
        const std::string name = "f" + std::to_string(i);
        // Concurrent truncating writes of the same text still leave exactly that text.
        EXPECT_EQ(testing::read_file(folder / name), "satır " + name + "\n");
    }
    int written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // No g file may have been created by a refused write.
        EXPECT_NE(entry.path().filename().string()[0], 'g');
        ++written;
    }
    // The picked file is admitted but never written.
    EXPECT_EQ(written, files + files * rounds);
}

}  // namespace
}  // namespace lunavera::commands
