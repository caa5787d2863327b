/*
 * Tests `handle_command` and `handle_command_once` through requests built by the test helpers,
 * capturing replies in a `ReplyBox` that counts answers. Parameterised suites cover argument
 * errors, exact file contents written by `save_csv`, and the OS error texts it reports. Single
 * tests cover greeting, unknown names, NUL paths, permissions and a full device. Each file test
 * works inside its own `TempFolder`.
 */
#include "handle_command.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "test_support.hpp"

namespace lunavera::commands {
namespace {

using testing::json_quoted;
using testing::json_request;
using testing::ReplyBox;
using testing::TempFolder;

// One argument-error case: the case name doubles as the test name through the instantiation's name
// generator.
struct ArgumentCase {
    const char* name;
    const char* command;
    const char* payload;  // JSON text; nullptr: a bytes payload
    const char* expected_error;
};

class ArgumentErrors : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentErrors, AnswerTheArgumentError) {
    const auto& c = GetParam();
    ReplyBox box;
    // A null payload selects a bytes request, which the argument reader must refuse for a keyed
    // value.
    auto request = c.payload ? json_request(c.command, c.payload, box)
                             : testing::bytes_request(c.command, "a,b\n", box);
    // An argument error still counts as handled, so the call returns true and answers exactly once
    // with a rejection.
    EXPECT_TRUE(handle_command(request));
    ASSERT_EQ(box.count, 1);
    EXPECT_FALSE(box.reply->ok);
    // The rejection carries the error as a JSON string, so the expected text is quoted before
    // comparing.
    EXPECT_EQ(box.reply->json, json_quoted(c.expected_error));
}

// Cases cover missing keys, wrong value types, bytes payloads, non-object payloads and malformed
// JSON. Any payload that is not an object reports the first key as missing.
INSTANTIATE_TEST_SUITE_P(
    HandleCommand, ArgumentErrors,
    ::testing::Values(
        ArgumentCase{"SaveCsvWithoutPath", "save_csv", R"({"content":"x"})",
                     "invalid args `path` for command `save_csv`: command save_csv missing "
                     "required key path"},
        ArgumentCase{"SaveCsvWithoutAnything", "save_csv", "{}",
                     "invalid args `path` for command `save_csv`: command save_csv missing "
                     "required key path"},
        ArgumentCase{"SaveCsvWithoutContent", "save_csv", R"({"path":"/nonexistent/x.csv"})",
                     "invalid args `content` for command `save_csv`: command save_csv missing "
                     "required key content"},
        ArgumentCase{"SaveCsvPathNull", "save_csv", R"({"path":null,"content":"x"})",
                     "invalid args `path` for command `save_csv`: invalid type: null, expected a "
                     "string"},
        ArgumentCase{"SaveCsvPathNumber", "save_csv", R"({"path":5,"content":"x"})",
                     "invalid args `path` for command `save_csv`: invalid type: integer `5`, "
                     "expected a string"},
        ArgumentCase{"SaveCsvContentArray", "save_csv",
                     R"({"path":"/nonexistent/x","content":[1]})",
                     "invalid args `content` for command `save_csv`: invalid type: sequence, "
                     "expected a string"},
        ArgumentCase{"SaveCsvBytes", "save_csv", nullptr,
                     "invalid args `path` for command `save_csv`: command save_csv expected a "
                     "value for key path but the IPC call used a bytes payload"},
        ArgumentCase{"SaveCsvPayloadArray", "save_csv", R"(["path","content"])",
                     "invalid args `path` for command `save_csv`: command save_csv missing "
                     "required key path"},
        ArgumentCase{"SaveCsvPayloadText", "save_csv", R"("path")",
                     "invalid args `path` for command `save_csv`: command save_csv missing "
                     "required key path"},
        ArgumentCase{"SaveCsvPayloadNotJson", "save_csv", "{path:",
                     "invalid args `path` for command `save_csv`: syntax error at line 1 column 2"},
        // A lone surrogate escape, as the page's JSON writer emits for a broken UTF-16 text.
        ArgumentCase{"SaveCsvLoneSurrogate", "save_csv",
                     R"({"path":"/nonexistent/x.csv","content":"a\ud800b"})",
                     "invalid args `path` for command `save_csv`: syntax error at line 1 column "
                     "48"},
        ArgumentCase{"SaveCsvSecondLine", "save_csv", "{\n\"path\": }",
                     "invalid args `path` for command `save_csv`: syntax error at line 2 column 9"},
        ArgumentCase{"GreetWithoutName", "greet", "{}",
                     "invalid args `name` for command `greet`: command greet missing required "
                     "key name"},
        ArgumentCase{"GreetNameBoolean", "greet", R"({"name":true})",
                     "invalid args `name` for command `greet`: invalid type: boolean `true`, "
                     "expected a string"},
        ArgumentCase{"GreetNameObject", "greet", R"({"name":{}})",
                     "invalid args `name` for command `greet`: invalid type: map, expected a "
                     "string"},
        ArgumentCase{"GreetBytes", "greet", nullptr,
                     "invalid args `name` for command `greet`: command greet expected a value for "
                     "key name but the IPC call used a bytes payload"}),
    [](const auto& info) { return std::string(info.param.name); });

// A non-ASCII name must pass through unchanged. Only the prefix is checked, so the rest of the
// greeting text may change.
TEST(HandleCommand, GreetAnswersHelloAndTheName) {
    ReplyBox box;
    auto request = json_request("greet", R"({"name":"Ayşe"})", box);
    EXPECT_TRUE(handle_command(request));
    ASSERT_TRUE(box.reply && box.reply->ok);
    EXPECT_TRUE(box.reply->json.starts_with(R"("Hello, Ayşe)")) << box.reply->json;
}

// Matching is exact and case-sensitive; trailing spaces, empty names and plug-in style names fall
// through. The payload would satisfy either command, so the refusal comes from the name alone, and
// no answer is sent.
TEST(HandleCommand, OtherNamesAreNotAnswered) {
    for (const char* name :
         {"Save_csv", "SAVE_CSV", "save_csv ", "greet2", "", "plugin:fs|write"}) {
        ReplyBox box;
        auto request = json_request(name, R"({"path":"x","content":"y","name":"z"})", box);
        EXPECT_FALSE(handle_command(request)) << name;
        EXPECT_EQ(box.count, 0) << name;
    }
}

// The second name is a near miss of `greet`, so it must return false and leave its box untouched.
TEST(HandleCommand, OnceTakesTheRequestOver) {
    ReplyBox box;
    EXPECT_TRUE(handle_command_once(json_request("greet", R"({"name":"x"})", box)));
    EXPECT_EQ(box.count, 1);
    ReplyBox other;
    EXPECT_FALSE(handle_command_once(json_request("grete", "{}", other)));
    EXPECT_EQ(other.count, 0);
}

// One save case: `existing` is written into the file first when not null.
struct SaveCase {
    const char* name;
    const char* existing;  // content already in the file; nullptr: no file
    const char* content;
};

class SaveCsvWrites : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveCsvWrites, LeavesExactlyTheContent) {
    const auto& c = GetParam();
    TempFolder folder;
    const std::string path = folder / "rapor.csv";
    if (c.existing) testing::write_file(path, c.existing);
    ReplyBox box;
    auto request = json_request(
        "save_csv",
        R"({"path":)" + json_quoted(path) + R"(,"content":)" + json_quoted(c.content) + "}", box);
    EXPECT_TRUE(handle_command(request));
    ASSERT_EQ(box.count, 1);
    EXPECT_TRUE(box.reply->ok);
    EXPECT_EQ(box.reply->json, "null");
    // Comparing the whole file shows that old content was truncated, not overwritten in place.
    EXPECT_EQ(testing::read_file(path), c.content);
}

// The cases keep CRLF line ends and UTF-8 text byte for byte and add no byte-order mark. Empty
// content leaves a file of length zero.
INSTANTIATE_TEST_SUITE_P(
    HandleCommand, SaveCsvWrites,
    ::testing::Values(SaveCase{"NewFile", nullptr, "Tarih,Tutar\r\n2026-01-02,12.5\n"},
                      SaveCase{"EmptyContent", nullptr, ""},
                      SaveCase{"TruncatesALongerFile",
                               "a much longer old content\nwith two lines\n", "kısa\n"},
                      SaveCase{"EmptiesAnExistingFile", "old", ""},
                      SaveCase{"Utf8WithoutMark", nullptr, "Ürün,Şef,ğ\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// 200000 lines make a content of several megabytes. The file must equal it exactly, so a write
// that stopped partway would fail the test.
TEST(HandleCommand, SaveCsvLargeContentIsWrittenWhole) {
    TempFolder folder;
    const std::string path = folder / "big.csv";
    std::string content;
    for (int i = 0; i < 200000; ++i) content += "satır," + std::to_string(i) + "\n";
    ReplyBox box;
    auto request = json_request(
        "save_csv",
        R"({"path":)" + json_quoted(path) + R"(,"content":)" + json_quoted(content) + "}", box);
    handle_command(request);
    ASSERT_TRUE(box.reply && box.reply->ok);
    EXPECT_EQ(testing::read_file(path), content);
}

struct OsErrorCase {
    const char* name;
    const char* relative_path;  // under a fresh folder
    const char* expected_error;
};

class SaveCsvOsErrors : public ::testing::TestWithParam<OsErrorCase> {};

// Each case gets a fresh folder holding one subfolder, `a-folder`, so the target can be a missing
// folder's child, a folder, or the temp folder itself.
TEST_P(SaveCsvOsErrors, AnswerTheSystemsMessage) {
    const auto& c = GetParam();
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "a-folder");
    const std::string path = folder / c.relative_path;
    ReplyBox box;
    auto request =
        json_request("save_csv", R"({"path":)" + json_quoted(path) + R"(,"content":"x"})", box);
    EXPECT_TRUE(handle_command(request));
    ASSERT_EQ(box.count, 1);
    EXPECT_FALSE(box.reply->ok);
    EXPECT_EQ(box.reply->json, json_quoted(c.expected_error));
    // No folder was made on the way.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// The error text has the form "message (os error N)". An empty relative part makes the path name
// the temp folder itself, which opens as a folder, not a file.
INSTANTIATE_TEST_SUITE_P(
    HandleCommand, SaveCsvOsErrors,
    ::testing::Values(OsErrorCase{"MissingFolder", "missing/rapor.csv",
                                  "No such file or directory (os error 2)"},
                      OsErrorCase{"PathIsAFolder", "a-folder", "Is a directory (os error 21)"},
                      OsErrorCase{"EmptyPath", "", "Is a directory (os error 21)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandleCommand, SaveCsvRefusesANulInThePath) {
    TempFolder folder;
    ReplyBox box;
    auto request = json_request(
        "save_csv", R"({"path":)" + json_quoted(folder / "a.csv") + R"(,"content":"x"})", box);
    // Swaps ".csv" in the JSON text for an escaped NUL plus ".txt". The decoded path then holds a
    // NUL that would cut the name at "a.csv".
    std::get<JsonPayload>(request.payload)
        .text.replace(std::get<JsonPayload>(request.payload).text.find(".csv"), 4,
                      ".csv\\u0000.txt");
    handle_command(request);
    ASSERT_TRUE(box.reply);
    EXPECT_EQ(box.reply->json, json_quoted("Invalid argument (os error 22)"));
    // The folder stays empty, so neither the cut name nor any other file was created.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// An empty path text fails at open with ENOENT. This differs from the EmptyPath case above, whose
// path names a folder.
TEST(HandleCommand, SaveCsvEmptyPathTextIsNotFound) {
    ReplyBox box;
    auto request = json_request("save_csv", R"({"path":"","content":"x"})", box);
    handle_command(request);
    ASSERT_TRUE(box.reply);
    EXPECT_EQ(box.reply->json, json_quoted("No such file or directory (os error 2)"));
}

TEST(HandleCommand, SaveCsvIntoAReadOnlyFolderIsDenied) {
    // The superuser ignores folder permissions, so the denial cannot be observed.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write anywhere";
    TempFolder folder;
    ::chmod(folder.path().c_str(), 0500);
    ReplyBox box;
    auto request = json_request(
        "save_csv", R"({"path":)" + json_quoted(folder / "x.csv") + R"(,"content":"x"})", box);
    handle_command(request);
    ::chmod(folder.path().c_str(), 0700);
    ASSERT_TRUE(box.reply);
    EXPECT_EQ(box.reply->json, json_quoted("Permission denied (os error 13)"));
}

// /dev/full opens for writing but every write fails with ENOSPC, so this checks that write errors,
// not only open errors, reach the reply.
TEST(HandleCommand, SaveCsvFullDeviceFails) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    ReplyBox box;
    auto request = json_request("save_csv", R"({"path":"/dev/full","content":"x"})", box);
    handle_command(request);
    ASSERT_TRUE(box.reply);
    EXPECT_EQ(box.reply->json, json_quoted("No space left on device (os error 28)"));
}

}  // namespace
}  // namespace lunavera::commands
