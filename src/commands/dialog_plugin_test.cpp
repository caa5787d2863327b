/*
 * Tests the dialog plug-in against FakeDialogs, which records every request and answers with
 * whatever the test configured. The tests then check the replies and what the shared FsScope
 * admits. The `call_save` and `call` helpers build a JSON request, insist on exactly one reply and
 * return it. One test pairs the plug-in with the fs plug-in on the same scope to show that saving
 * makes only the chosen file writable.
 */
#include "dialog_plugin.hpp"

#include <gtest/gtest.h>

#include "fs_plugin.hpp"
#include "test_support.hpp"

namespace lunavera::commands {
namespace {

using testing::FakeDialogs;
using testing::json_quoted;
using testing::ReplyBox;
using testing::TempFolder;

// If the plug-in answers twice or not at all, the count check fails. A missing reply yields a
// default CommandReply, so the later checks fail instead of crashing.
CommandReply call_save(Plugin& plugin, std::string payload) {
    ReplyBox box;
    auto request = testing::json_request("plugin:dialog|save", std::move(payload), box);
    plugin.handle("save", request, GrantScopes{});
    EXPECT_EQ(box.count, 1);
    return box.reply.value_or(CommandReply{});
}

// With no answer configured, the fake behaves as a cancel. The bare name "rapor.csv" sets only the
// suggested name, not the folder.
TEST(DialogPlugin, CancelAnswersNullAndAdmitsNothing) {
    FakeDialogs dialogs;
    auto scope = std::make_shared<FsScope>();
    auto plugin = make_dialog_plugin(dialogs, scope);
    const auto reply = call_save(
        *plugin,
        R"({"options":{"defaultPath":"rapor.csv","filters":[{"name":"CSV","extensions":["csv"]}]}})");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, "null");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    const auto& shown = dialogs.requests[0];
    EXPECT_EQ(shown.window_label, "main");
    EXPECT_EQ(shown.file_name, "rapor.csv");
    EXPECT_FALSE(shown.folder);
    ASSERT_EQ(shown.filters.size(), 1u);
    EXPECT_EQ(shown.filters[0].name, "CSV");
    EXPECT_EQ(shown.filters[0].extensions, std::vector<std::string>{"csv"});
}

// Both plug-ins share `scope`, so the file admitted by save becomes writable through fs. Its
// neighbour in the same folder stays forbidden and is never created. The non-ASCII names exercise
// the UTF-8 path round trip.
TEST(DialogPlugin, TheChosenFileAndOnlyItBecomesWritable) {
    TempFolder folder;
    FakeDialogs dialogs;
    dialogs.answer = folder / "gün sonu.csv";
    auto scope = std::make_shared<FsScope>();
    auto dialog = make_dialog_plugin(dialogs, scope);
    auto fs = make_fs_plugin(scope);

    const auto reply = call_save(*dialog, R"({"options":{}})");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, json_quoted(*dialogs.answer));

    auto write = [&](const std::string& path) {
        ReplyBox box;
        CommandRequest request;
        request.command = "plugin:fs|write_text_file";
        // The text to write travels as raw bytes, and the target path travels in a header.
        request.payload = BytesPayload{{'o', 'k'}};
        request.headers = {{"path", path}, {"options", "undefined"}};
        request.responder = box.responder();
        fs->handle("write_text_file", request, GrantScopes{});
        return box.reply.value_or(CommandReply{});
    };
    EXPECT_EQ(write(*dialogs.answer).json, "null");
    EXPECT_EQ(testing::read_file(*dialogs.answer), "ok");
    const std::string neighbour = folder / "komşu.csv";
    EXPECT_EQ(write(neighbour).json, json_quoted("forbidden path: " + neighbour));
    EXPECT_FALSE(std::filesystem::exists(neighbour));
}

struct RefusedChoice {
    const char* name;
    const char* chosen;  // under a fresh folder
    const char* expected;
};

// The case name is what the test report prints, and the same name becomes the instantiated test's
// name.
void PrintTo(const RefusedChoice& c, std::ostream* out) { *out << c.name; }

class RefusedChoices : public ::testing::TestWithParam<RefusedChoice> {};

// Both cases must reject and leave the scope empty. One is a folder that does not exist; the other
// is a name containing a byte that is not valid UTF-8.
TEST_P(RefusedChoices, FailAndAdmitNothing) {
    const auto& c = GetParam();
    TempFolder folder;
    FakeDialogs dialogs;
    dialogs.answer = folder / c.chosen;
    auto scope = std::make_shared<FsScope>();
    const auto reply = call_save(*make_dialog_plugin(dialogs, scope), R"({"options":{}})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, json_quoted(c.expected));
    EXPECT_FALSE(scope->find(*dialogs.answer));
}

INSTANTIATE_TEST_SUITE_P(DialogPlugin, RefusedChoices,
                         ::testing::Values(RefusedChoice{"MissingFolder", "yok/rapor.csv",
                                                         "No such file or directory (os error 2)"},
                                           RefusedChoice{"NameNotUtf8", "rapor\xff.csv",
                                                         "path is not a valid UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DefaultPathCase {
    const char* name;
    const char* default_path;  // "{dir}" stands for an existing folder
    std::optional<std::string> folder;
    std::optional<std::string> file_name;
};

class DefaultPath : public ::testing::TestWithParam<DefaultPathCase> {};

TEST_P(DefaultPath, SetsFolderAndSuggestedName) {
    const auto& c = GetParam();
    TempFolder dir;
    // Swaps the first "{dir}" for the temporary folder, so a case can name a folder that exists
    // when it runs. The 5 is the length of "{dir}".
    auto fill = [&](std::optional<std::string> text) -> std::optional<std::string> {
        if (!text) return text;
        if (auto at = text->find("{dir}"); at != std::string::npos) {
            text->replace(at, 5, dir.path().string());
        }
        return text;
    };
    SaveDialogRequest request;
    apply_default_path(*fill(c.default_path), request);
    EXPECT_EQ(request.folder, fill(c.folder));
    EXPECT_EQ(request.file_name, fill(c.file_name));
}

// The cases cover a name with no folder, a folder with no name, and a path split into both. The
// last case shows that a missing parent folder is still split rather than refused.
INSTANTIATE_TEST_SUITE_P(
    DialogPlugin, DefaultPath,
    ::testing::Values(DefaultPathCase{"BareName", "rapor.csv", std::nullopt, "rapor.csv"},
                      DefaultPathCase{"ExistingFolder", "{dir}", "{dir}", std::nullopt},
                      DefaultPathCase{"FileInAFolder", "{dir}/rapor.csv", "{dir}", "rapor.csv"},
                      DefaultPathCase{"FileInAMissingFolder", "/yok/yok/rapor.csv", "/yok/yok",
                                      "rapor.csv"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadOptionsCase {
    const char* name;
    const char* payload;
    const char* expected;
};

class BadSaveOptions : public ::testing::TestWithParam<BadOptionsCase> {};

// Whatever is wrong with the options, the fake must record no picker request.
TEST_P(BadSaveOptions, AnswerAnArgumentErrorWithoutAPicker) {
    const auto& c = GetParam();
    FakeDialogs dialogs;
    auto plugin = make_dialog_plugin(dialogs, std::make_shared<FsScope>());
    const auto reply = call_save(*plugin, c.payload);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, json_quoted(c.expected));
    EXPECT_TRUE(dialogs.requests.empty());
}

// A payload that is not an object, such as "[1]", reads as missing the `options` key, the same as
// "{}".
INSTANTIATE_TEST_SUITE_P(
    DialogPlugin, BadSaveOptions,
    ::testing::Values(
        BadOptionsCase{"NoOptions", "{}",
                       "invalid args `options` for command `save`: command save missing required "
                       "key options"},
        BadOptionsCase{"NotAnObjectPayload", "[1]",
                       "invalid args `options` for command `save`: command save missing required "
                       "key options"},
        BadOptionsCase{"OptionsText", R"({"options":"x"})",
                       "invalid args `options` for command `save`: invalid type: string \"x\", "
                       "expected struct SaveDialogOptions"},
        BadOptionsCase{"DefaultPathNumber", R"({"options":{"defaultPath":1}})",
                       "invalid args `options` for command `save`: invalid type: integer `1`, "
                       "expected a string"},
        BadOptionsCase{"FiltersObject", R"({"options":{"filters":{}}})",
                       "invalid args `options` for command `save`: invalid type: map, expected a "
                       "sequence"},
        BadOptionsCase{"FilterWithoutExtensions", R"({"options":{"filters":[{"name":"CSV"}]}})",
                       "invalid args `options` for command `save`: invalid type: null, expected a "
                       "sequence"}),
    [](const auto& info) { return std::string(info.param.name); });

// Works like `call_save` for any dialog command.
CommandReply call(Plugin& plugin, const char* command, std::string payload) {
    ReplyBox box;
    auto request =
        testing::json_request(std::string("plugin:dialog|") + command, std::move(payload), box);
    plugin.handle(command, request, GrantScopes{});
    EXPECT_EQ(box.count, 1);
    return box.reply.value_or(CommandReply{});
}

// `message_answer = false` stands for pressing No, so the reply is "false". The two calls after it
// show an unknown kind and a missing `message` each coming back as an error text.
TEST(DialogPlugin, MessageAsksWithTheKindAndButtonsAndAnswersThePress) {
    FakeDialogs dialogs;
    auto plugin = make_dialog_plugin(dialogs, std::make_shared<FsScope>());
    dialogs.message_answer = false;
    auto reply = call(*plugin, "message",
                      R"({"message":"Gün kapatılsın mı?","title":"Gün sonu","kind":"warning",)"
                      R"("buttons":"YesNo"})");
    EXPECT_EQ(reply.json, "false");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].message, "Gün kapatılsın mı?");
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::warning);
    EXPECT_EQ(dialogs.messages[0].buttons, MessageButtons::yes_no);
    EXPECT_EQ(call(*plugin, "message", R"({"message":"x","kind":"loud"})").json,
              json_quoted("unknown message kind: loud"));
    EXPECT_EQ(call(*plugin, "message", "{}").json,
              json_quoted("invalid args `message` for command `message`: command message missing "
                          "required key message"));
}

// The calls share one scope, which grows with each choice. Choosing `menu.csv` does not open up
// the folder `kasa`. Choosing `kasa` later admits its direct entries but not deeper ones, because
// `recursive` is not set.
TEST(DialogPlugin, OpenAdmitsTheChosenFileOrFolderForTheFileSystem) {
    TempFolder folder;
    testing::write_file(folder / "menu.csv", "a");
    std::filesystem::create_directory(folder / "kasa");
    testing::write_file(folder / "kasa/z.csv", "z");
    FakeDialogs dialogs;
    auto scope = std::make_shared<FsScope>();
    auto plugin = make_dialog_plugin(dialogs, scope);

    dialogs.open_answer = std::vector<std::string>{folder / "menu.csv"};
    EXPECT_EQ(
        call(*plugin, "open", R"({"options":{"filters":[{"name":"CSV","extensions":["csv"]}]}})")
            .json,
        json_quoted(folder / "menu.csv"));
    EXPECT_TRUE(scope->allows(folder / "menu.csv"));
    EXPECT_FALSE(scope->allows(folder / "kasa/z.csv"));

    dialogs.open_answer = std::vector<std::string>{folder / "kasa"};
    EXPECT_EQ(call(*plugin, "open", R"({"options":{"directory":true,"multiple":true}})").json,
              "[" + json_quoted(folder / "kasa") + "]");
    EXPECT_TRUE(scope->allows(folder / "kasa/z.csv"));
    EXPECT_FALSE(scope->allows(folder / "kasa/alt/derin.csv"));
    EXPECT_TRUE(dialogs.open_requests.back().directory);

    // An empty answer makes the fake cancel, and open answers null.
    dialogs.open_answer.reset();
    EXPECT_EQ(call(*plugin, "open", R"({"options":{}})").json, "null");
}

}  // namespace
}  // namespace lunavera::commands
