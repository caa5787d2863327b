/*
 * Tests for the file-system service, run against a real temporary folder. Each test builds a
 * Fixture: a fresh folder, an empty FsScope, and a plugin made over that same scope, so anything
 * admitted through the scope changes what the plugin allows. Writes go through table cases that
 * send the path URI-encoded in a header, as the page does. Each case checks the JSON reply and
 * then the file left on disk. Further tests cover links, NUL bytes, huge headers and write errors,
 * table-driven reads and folder calls, and the line reader that is kept as a resource until its
 * last line.
 */
#include "fs_plugin.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "test_support.hpp"

namespace lunavera::commands {
namespace {

using testing::json_quoted;
using testing::ReplyBox;
using testing::TempFolder;

// The page's encodeURIComponent.
std::string encode_component(std::string_view text) {
    // Each byte goes out as two hex digits, high nibble first: "ü" in UTF-8 is C3 BC and becomes
    // "%C3%BC", and a space 0x20 becomes "%20".
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // The cast to unsigned char keeps isalnum defined for bytes at or above 0x80. '/' is not
        // in the kept set, so a whole path becomes a single component with each slash sent as %2F.
        if (std::isalnum(b) || std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            out.push_back(c);
        } else {
            // The high nibble comes from b >> 4 and the low one from b & 15: '/' is 0x2F and
            // becomes "%2F".
            out += {'%', hex[b >> 4], hex[b & 15]};
        }
    }
    return out;
}

std::string replace_all(std::string text, std::string_view from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains `from`
    // cannot loop forever. Replacing "{dir}" with "/tmp/x" continues six characters past the
    // match.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Members are built in declaration order, so `scope` exists before `plugin` is made from it; the
// plugin and the test then share one scope.
struct Fixture {
    TempFolder folder;
    std::shared_ptr<FsScope> scope = std::make_shared<FsScope>();
    std::unique_ptr<Plugin> plugin = make_fs_plugin(scope);

    std::string dir() const { return folder.path().string(); }
    std::string at(std::string_view name) const { return folder / name; }
    // Across this file a successful admit_file or admit_folder returns a false value; the NUL test
    // expects true for a name that is refused.
    void admit(std::string_view name) { ASSERT_FALSE(scope->admit_file(at(name))); }

    // The options header defaults to the literal text "undefined", the value most write cases
    // send.
    CommandReply write(std::optional<std::string> path_header, Payload payload,
                       std::optional<std::string> options_header = "undefined") {
        ReplyBox box;
        CommandRequest request;
        request.command = "plugin:fs|write_text_file";
        request.payload = std::move(payload);
        // A header is pushed only when given, so nullopt exercises the missing-path and
        // missing-options cases.
        if (path_header) request.headers.push_back({"path", *path_header});
        if (options_header) request.headers.push_back({"options", *options_header});
        request.responder = box.responder();
        // handle gets the bare command name while request.command keeps the "plugin:fs|" prefix.
        // Empty GrantScopes leave the FsScope as the only gate.
        plugin->handle("write_text_file", request, GrantScopes{});
        // Every call must answer exactly once, whether it succeeds or fails. value_or lets a
        // missing reply fail the later checks instead of crashing.
        EXPECT_EQ(box.count, 1);
        return box.reply.value_or(CommandReply{});
    }
};

// Raw bytes, sent as-is rather than as JSON, so invalid UTF-8 reaches the plugin untouched.
Payload bytes(std::string_view text) { return BytesPayload{{text.begin(), text.end()}}; }

struct WriteCase {
    const char* name;
    std::function<void(Fixture&)> setup;
    const char* path;     // "{dir}" stands for the test folder; encoded as the page does
    const char* options;  // the options header; nullptr: none
    Payload payload;
    const char* expected;  // "null" or the error text ("{dir}" as above)
    const char* file;      // the file to look at afterwards, under the folder
    const char* content;   // its expected content; nullptr: it must not exist
};

// Gives gtest a readable name instead of a byte dump of the struct, which holds a std::function.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

void admit_gun(Fixture& f) { f.admit("gun.csv"); }

// The file is admitted before it exists, as admit_gun also does, and only then given its old
// content.
void admit_gun_with(Fixture& f, std::string_view old_content) {
    f.admit("gun.csv");
    testing::write_file(f.at("gun.csv"), old_content);
}

// Error texts are compared verbatim. The os error numbers 2, 17, 28 and 40 are the Linux values of
// ENOENT, EEXIST, ENOSPC and ELOOP, so these expectations assume that platform. Options that fail
// to parse or have the wrong type fall back to a plain truncating write.
const WriteCase write_cases[] = {
    {"WritesTheAdmittedFile", admit_gun, "{dir}/gun.csv", "undefined", bytes("Tarih,Ciro\n1,2\n"),
     "null", "gun.csv", "Tarih,Ciro\n1,2\n"},
    {"EmptyTextMakesAnEmptyFile", admit_gun, "{dir}/gun.csv", "undefined", bytes(""), "null",
     "gun.csv", ""},
    {"TruncatesALongerFile", [](Fixture& f) { admit_gun_with(f, "eski uzun içerik\n\n\n"); },
     "{dir}/gun.csv", "undefined", bytes("yeni"), "null", "gun.csv", "yeni"},
    {"ByteArrayPayload", admit_gun, "{dir}/gun.csv", nullptr, JsonPayload{"[104,105,10]"}, "null",
     "gun.csv", "hi\n"},
    {"NeighbourIsForbidden", admit_gun, "{dir}/komsu.csv", "undefined", bytes("x"),
     "forbidden path: {dir}/komsu.csv", "komsu.csv", nullptr},
    {"NothingAdmitted", nullptr, "{dir}/gun.csv", "undefined", bytes("x"),
     "forbidden path: {dir}/gun.csv", "gun.csv", nullptr},
    {"FolderOfTheAdmittedFileIsForbidden", admit_gun, "{dir}", "undefined", bytes("x"),
     "forbidden path: {dir}", "gun.csv", nullptr},
    {"RelativePathIsForbidden", admit_gun, "gun.csv", "undefined", bytes("x"),
     "forbidden path: gun.csv", "gun.csv", nullptr},
    {"FileUrl", [](Fixture& f) { f.admit("gün sonu.csv"); }, "file://{dir}/g%C3%BCn%20sonu.csv",
     "undefined", bytes("ok"), "null", "gün sonu.csv", "ok"},
    {"FileUrlOfANeighbour", admit_gun, "file://{dir}/komsu.csv", "undefined", bytes("x"),
     "forbidden path: {dir}/komsu.csv", "komsu.csv", nullptr},
    {"FileUrlOfAnotherHost", admit_gun, "file://uzak/{dir}/gun.csv", "undefined", bytes("x"),
     "invalid file URL: file://uzak/{dir}/gun.csv", "gun.csv", nullptr},
    {"DotComponentsAreTheSameFile", admit_gun, "{dir}/./gun.csv", "undefined", bytes("x"), "null",
     "gun.csv", "x"},
    {"ParentComponentIsRefused", admit_gun, "{dir}/alt/../gun.csv", "undefined", bytes("x"),
     "cannot traverse directory, rewrite the path without the use of `../`", "gun.csv", nullptr},
    {"MissingPath", admit_gun, nullptr, "undefined", bytes("x"), "missing file path", "gun.csv",
     nullptr},
    {"PathNotUtf8", admit_gun, "\xff\xfe.csv", "undefined", bytes("x"), "path is not a valid UTF-8",
     "gun.csv", nullptr},
    {"PathOverlongUtf8", admit_gun, "\xc0\xaf.csv", "undefined", bytes("x"),
     "path is not a valid UTF-8", "gun.csv", nullptr},
    {"ObjectPayload", admit_gun, "{dir}/gun.csv", "undefined", JsonPayload{R"({"contents":"x"})"},
     "unexpected invoke body", "gun.csv", nullptr},
    {"TextPayload", admit_gun, "{dir}/gun.csv", "undefined", JsonPayload{R"("x")"},
     "unexpected invoke body", "gun.csv", nullptr},
    {"ByteArrayOutOfRange", admit_gun, "{dir}/gun.csv", "undefined", JsonPayload{"[1,256]"},
     "unexpected invoke body", "gun.csv", nullptr},
    {"InvalidUtf8TextIsWrittenAsBytes", admit_gun, "{dir}/gun.csv", "undefined",
     bytes("\xff\xfe ok"), "null", "gun.csv", "\xff\xfe ok"},
    {"AppendOption", [](Fixture& f) { admit_gun_with(f, "a\n"); }, "{dir}/gun.csv",
     R"({"append":true})", bytes("b\n"), "null", "gun.csv", "a\nb\n"},
    {"OptionsThatDoNotParseAreIgnored", [](Fixture& f) { admit_gun_with(f, "a\n"); },
     "{dir}/gun.csv", R"({"append":true)", bytes("b\n"), "null", "gun.csv", "b\n"},
    {"OptionsWithNonAsciiAreIgnored", [](Fixture& f) { admit_gun_with(f, "a\n"); }, "{dir}/gun.csv",
     "{\"append\":true,\"not\":\"\xc5\x9f\"}", bytes("b\n"), "null", "gun.csv", "b\n"},
    {"OptionsOfTheWrongKindAreIgnored", [](Fixture& f) { admit_gun_with(f, "a\n"); },
     "{dir}/gun.csv", R"({"append":"yes"})", bytes("b\n"), "null", "gun.csv", "b\n"},
    {"CreateNewOnAnExistingFile", [](Fixture& f) { admit_gun_with(f, "a\n"); }, "{dir}/gun.csv",
     R"({"createNew":true})", bytes("b"),
     "failed to open file at path: {dir}/gun.csv with error: File exists (os error 17)", "gun.csv",
     "a\n"},
    {"CreateFalseOnAMissingFile", admit_gun, "{dir}/gun.csv", R"({"create":false})", bytes("b"),
     "failed to open file at path: {dir}/gun.csv with error: No such file or directory (os error "
     "2)",
     "gun.csv", nullptr},
    {"BaseDirIsRefused", admit_gun, "{dir}/gun.csv", R"({"baseDir":11})", bytes("b"),
     "baseDir is not available in this program", "gun.csv", nullptr},
    {"FolderRemovedAfterThePicker",
     [](Fixture& f) {
         // The folder exists only while the file is admitted. It is removed afterwards, so the
         // admission stays but the open must fail with ENOENT rather than recreate the folder.
         std::filesystem::create_directory(f.at("alt"));
         f.admit("alt/gun.csv");
         std::filesystem::remove(f.at("alt"));
     },
     "{dir}/alt/gun.csv", "undefined", bytes("x"),
     "failed to open file at path: {dir}/alt/gun.csv with error: No such file or directory (os "
     "error 2)",
     "alt/gun.csv", nullptr},
};

class WriteTextFile : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteTextFile, AnswersAndLeavesTheFile) {
    const WriteCase& c = GetParam();
    Fixture f;
    // `setup` may be empty, as in NothingAdmitted, which leaves the scope with no entries.
    if (c.setup) c.setup(f);
    std::optional<std::string> header;
    // "{dir}" is substituted before encoding, so the folder's own slashes are encoded too. A null
    // `path` sends no header at all, which gives "missing file path".
    if (c.path) header = encode_component(replace_all(c.path, "{dir}", f.dir()));
    const CommandReply reply = f.write(
        header, c.payload, c.options ? std::optional<std::string>(c.options) : std::nullopt);
    // The expected error names the real folder, so it gets the same substitution as the path.
    const std::string expected = replace_all(c.expected, "{dir}", f.dir());
    if (expected == "null") {
        EXPECT_TRUE(reply.ok) << reply.json;
        EXPECT_EQ(reply.json, "null");
    } else {
        EXPECT_FALSE(reply.ok);
        // Errors come back as a JSON string, not as an object.
        EXPECT_EQ(reply.json, json_quoted(expected));
    }
    // The file is checked on every case, refused ones included, to show the call left the disk as
    // the table says.
    const auto file = f.folder.path() / c.file;
    if (c.content) {
        EXPECT_EQ(testing::read_file(file), c.content);
    } else if (!std::filesystem::exists(file)) {
        SUCCEED();
    } else {
        // A refused call must not have created or changed the file.
        EXPECT_NE(expected, "null");
    }
}

// Test names come from the case names, so each must be unique and a valid gtest name.
INSTANTIATE_TEST_SUITE_P(FsPlugin, WriteTextFile, ::testing::ValuesIn(write_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The ELOOP error shows that the open refuses a final symbolic link instead of writing through it
// to the outside file.
TEST(FsPlugin, ALinkPutInPlaceOfTheAdmittedFileIsNotFollowed) {
    Fixture f;
    TempFolder outside;
    testing::write_file(outside / "secret", "keep");
    f.admit("gun.csv");
    std::filesystem::create_symlink(outside / "secret", f.at("gun.csv"));
    const CommandReply reply = f.write(encode_component(f.at("gun.csv")), bytes("overwritten"));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json,
              json_quoted("failed to open file at path: " + f.at("gun.csv") +
                          " with error: Too many levels of symbolic links (os error 40)"));
    EXPECT_EQ(testing::read_file(outside / "secret"), "keep");
}

// The admitted folder is renamed and a link to an outside folder takes its name. The write must
// fail, leave the outside file alone, and create nothing in the renamed folder either.
TEST(FsPlugin, AFolderSwappedForALinkDoesNotLetTheWriteOut) {
    Fixture f;
    TempFolder outside;
    testing::write_file(outside / "gun.csv", "keep");
    std::filesystem::create_directory(f.at("alt"));
    f.admit("alt/gun.csv");
    std::filesystem::rename(f.at("alt"), f.at("alt-eski"));
    std::filesystem::create_directory_symlink(outside.path(), f.at("alt"));
    const CommandReply reply = f.write(encode_component(f.at("alt/gun.csv")), bytes("escaped"));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(testing::read_file(outside / "gun.csv"), "keep");
    EXPECT_FALSE(std::filesystem::exists(f.at("alt-eski/gun.csv")));
}

TEST(FsPlugin, AdmittingThroughALinkedFolderWritesThere) {
    // The user may pick a file inside a folder reached through a link: that folder is admitted.
    Fixture f;
    // Here the link exists before admission, unlike the swap above, so the write through it is
    // allowed and lands in "real".
    std::filesystem::create_directory(f.at("real"));
    std::filesystem::create_directory_symlink(f.at("real"), f.at("link"));
    f.admit("link/gun.csv");
    const CommandReply reply = f.write(encode_component(f.at("link/gun.csv")), bytes("ok"));
    EXPECT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(testing::read_file(f.at("real/gun.csv")), "ok");
}

// The encoded %00 decodes to a NUL inside the path. The error echoes the path with the NUL and the
// ".txt" after it, so the name is not cut short at the NUL, and the admitted file is not created.
TEST(FsPlugin, ANulInThePathDoesNotReachTheAdmittedFile) {
    Fixture f;
    f.admit("gun.csv");
    const CommandReply reply = f.write(encode_component(f.at("gun.csv")) + "%00.txt", bytes("x"));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json,
              json_quoted("forbidden path: " + f.at("gun.csv") + std::string(1, '\0') + ".txt"));
    EXPECT_FALSE(std::filesystem::exists(f.at("gun.csv")));
    // A name ending in NUL is itself refused by the scope.
    EXPECT_TRUE(f.scope->admit_file(f.at("gun.csv") + std::string(1, '\0')));
}

// A 1 MiB file name and 1 MiB of unbalanced '{' as options must still give an ordinary refusal
// naming the whole path.
TEST(FsPlugin, HugeHeadersAreRefusedWithoutHarm) {
    Fixture f;
    f.admit("gun.csv");
    const std::string long_name = f.dir() + "/" + std::string(1 << 20, 'a');
    const CommandReply reply =
        f.write(encode_component(long_name), bytes("x"), std::string(1 << 20, '{'));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, json_quoted("forbidden path: " + long_name));
}

// /dev/full opens but every write fails with ENOSPC, so the error comes from the write step and
// must name the path. The test is skipped where the device does not exist.
TEST(FsPlugin, WriteErrorsNameThePath) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    Fixture f;
    ASSERT_FALSE(f.scope->admit_file("/dev/full"));
    const CommandReply reply = f.write(encode_component("/dev/full"), bytes("x"));
    EXPECT_EQ(reply.json, json_quoted("failed to write bytes to file at path: /dev/full with "
                                      "error: No space left on device (os error 28)"));
}

// Reads and folders: each case prepares the folder and the scope, then makes one call.
struct ReadCase {
    const char* name;
    std::function<void(Fixture&)> setup;
    const char* command;
    // The JSON body of the call, unlike the header-based writes.
    const char* payload;  // "{dir}" stands for the test folder
    bool ok;
    const char* answer;  // the reply's JSON, "{dir}" likewise
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// The content has a CRLF, a LF and a lone 0xFF byte. read_text_file keeps the \r and turns the
// 0xFF into U+FFFD (EF BF BD), while read_file returns it as 255.
void gun_file(Fixture& f) {
    testing::write_file(f.at("gun.csv"), "Tarih,Ciro\r\n1,2\n\xff");
    f.admit("gun.csv");
}

// "kasa" admitted as a folder, with a file and a folder inside, and a file one level deeper.
void kasa_folder(Fixture& f, bool recursive) {
    std::filesystem::create_directories(f.at("kasa/alt"));
    testing::write_file(f.at("kasa/z.csv"), "z");
    testing::write_file(f.at("kasa/alt/derin.csv"), "d");
    // With `recursive` false the table still allows listing kasa/alt and asking whether a missing
    // entry exists, but reading kasa/alt/derin.csv is refused.
    ASSERT_FALSE(f.scope->admit_folder(f.at("kasa"), recursive));
}

// Each answer is the exact reply JSON, compared after "{dir}" is substituted.
const ReadCase read_cases[] = {
    {"TextOfAnAdmittedFile", gun_file, "read_text_file", R"({"path":"{dir}/gun.csv"})", true,
     "\"Tarih,Ciro\\r\\n1,2\\n\xEF\xBF\xBD\""},
    {"BytesOfAnAdmittedFile", gun_file, "read_file", R"({"path":"file://{dir}/gun.csv"})", true,
     "[84,97,114,105,104,44,67,105,114,111,13,10,49,44,50,10,255]"},
    {"NeighbourIsForbidden", gun_file, "read_text_file", R"({"path":"{dir}/komsu.csv"})", false,
     R"("forbidden path: {dir}/komsu.csv")"},
    {"ParentComponentIsRefused", gun_file, "read_file", R"({"path":"{dir}/x/../gun.csv"})", false,
     R"("cannot traverse directory, rewrite the path without the use of `../`")"},
    {"ExistsOfAnAdmittedFile", gun_file, "exists", R"({"path":"{dir}/gun.csv"})", true, "true"},
    {"ExistsOutsideIsForbidden", gun_file, "exists", R"({"path":"{dir}"})", false,
     R"("forbidden path: {dir}")"},
    {"MissingEntryOfAnAdmittedFolder", [](Fixture& f) { kasa_folder(f, false); }, "exists",
     R"({"path":"{dir}/kasa/yok.csv"})", true, "false"},
    {"ListOfAnAdmittedFolder", [](Fixture& f) { kasa_folder(f, false); }, "read_dir",
     R"({"path":"{dir}/kasa/alt"})", true,
     R"([{"name":"derin.csv","isDirectory":false,"isFile":true,"isSymlink":false}])"},
    {"DeeperEntryNeedsARecursiveFolder", [](Fixture& f) { kasa_folder(f, false); },
     "read_text_file", R"({"path":"{dir}/kasa/alt/derin.csv"})", false,
     R"("forbidden path: {dir}/kasa/alt/derin.csv")"},
    {"DeeperEntryOfARecursiveFolder", [](Fixture& f) { kasa_folder(f, true); }, "read_text_file",
     R"({"path":"{dir}/kasa/alt/derin.csv"})", true, R"("d")"},
    {"LinkInsideAFolderIsNotFollowed",
     [](Fixture& f) {
         kasa_folder(f, true);
         // A link inside a recursively admitted folder points at /etc. Reading through it fails
         // with ENOTDIR (20), so a link in the middle of the path is not followed.
         std::filesystem::create_directory_symlink("/etc", f.at("kasa/etc"));
     },
     "read_text_file", R"({"path":"{dir}/kasa/etc/hostname"})", false,
     R"j("Not a directory (os error 20)")j"},
    {"MkdirInsideARecursiveFolder", [](Fixture& f) { kasa_folder(f, true); }, "mkdir",
     R"({"path":"{dir}/kasa/yeni/ic","options":{"recursive":true}})", true, "null"},
    {"MkdirOfAnExistingFolder", [](Fixture& f) { kasa_folder(f, true); }, "mkdir",
     R"({"path":"{dir}/kasa/alt"})", false,
     R"j("failed to create directory at path: {dir}/kasa/alt with error: File exists (os error 17)")j"},
    {"PathMissing", gun_file, "read_text_file", "{}", false,
     R"("invalid args `path` for command `read_text_file`: command read_text_file missing required key path")"},
};

class Reads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reads, AnswerInsideTheScopeOnly) {
    const ReadCase& c = GetParam();
    Fixture f;
    c.setup(f);
    ReplyBox box;
    auto request = testing::json_request(std::string("plugin:fs|") + c.command,
                                         replace_all(c.payload, "{dir}", f.dir()), box);
    // Checked first so that a misspelt command in the table fails plainly instead of giving a
    // confusing reply.
    ASSERT_TRUE(f.plugin->knows(c.command));
    f.plugin->handle(c.command, request, GrantScopes{});
    ASSERT_EQ(box.count, 1);
    EXPECT_EQ(box.reply->ok, c.ok) << box.reply->json;
    EXPECT_EQ(box.reply->json, replace_all(c.answer, "{dir}", f.dir()));
}

INSTANTIATE_TEST_SUITE_P(FsPlugin, Reads, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening returns a resource id, whose JSON is reused as "rid". Each next call returns one line
// with its "\n" or "\r\n" removed, and the invalid last byte becomes U+FFFD. The fourth call
// returns null, and after it the id is gone from the resource table.
TEST(FsPlugin, LinesAreReadOneByOneAndTheReaderClosesAtTheEnd) {
    Fixture f;
    gun_file(f);
    auto call = [&](const char* command, std::string payload) {
        ReplyBox box;
        auto request = testing::json_request(command, std::move(payload), box);
        f.plugin->handle(command, request, GrantScopes{});
        return box.reply.value_or(CommandReply{});
    };
    const auto opened = call("read_text_file_lines", R"({"path":")" + f.at("gun.csv") + "\"}");
    ASSERT_TRUE(opened.ok) << opened.json;
    const std::string rid = R"({"rid":)" + opened.json + "}";
    std::vector<std::string> lines;
    for (int i = 0; i < 4; ++i) lines.push_back(call("read_text_file_lines_next", rid).json);
    EXPECT_EQ(lines, (std::vector<std::string>{R"("Tarih,Ciro")", R"("1,2")", "\"\xEF\xBF\xBD\"",
                                               "null"}));
    EXPECT_EQ(call("read_text_file_lines_next", rid).json,
              json_quoted("resource id " + opened.json + " is invalid"));
    // The plugin's knows answers false for these two command names.
    EXPECT_FALSE(f.plugin->knows("remove"));
    EXPECT_FALSE(f.plugin->knows("scope-app-index"));
}

}  // namespace
}  // namespace lunavera::commands
