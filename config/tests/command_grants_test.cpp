/*
 * Checks the permission table from build_command_grants. Exactly 108 commands across twelve
 * plugins are granted, each only to window "main" from a local origin, and nothing is denied.
 * Further tests cover how check answers granted and refused requests, which plugin scopes come
 * with a grant, and the helpers plugin_of and GlobPattern. grants() builds the shared table once,
 * and the one test that changes a table builds its own copy.
 */
#include "config/command_grants.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace lunavera {
namespace {

// The function-local static is built on first use and then shared by every test here, so tests
// only read it.
const CommandGrants& grants() {
    static const CommandGrants table = build_command_grants();
    return table;
}

TEST(CommandGrants, GrantsTheHundredAndEightKeys) {
    std::map<std::string, std::vector<std::string>> by_plugin;
    for (const auto& [key, list] : grants().allowed_commands) {
        const std::string plugin(plugin_of(key));
        ASSERT_FALSE(plugin.empty()) << key;
        // Keys look like "plugin:NAME|COMMAND"; the text after '|' is grouped under the name
        // plugin_of reads.
        by_plugin[plugin].push_back(key.substr(key.find('|') + 1));
        ASSERT_EQ(list.size(), 1u) << key;
        EXPECT_EQ(list[0].context, ExecutionContext::local);
        ASSERT_EQ(list[0].windows.size(), 1u);
        EXPECT_EQ(list[0].windows[0].text(), "main");
        EXPECT_TRUE(list[0].webviews.empty());
        EXPECT_FALSE(list[0].scope_id.has_value());
    }
    EXPECT_EQ(grants().allowed_commands.size(), 108u);
    // These twelve counts add up to 108, so they and the total above must change together.
    const std::map<std::string, std::size_t> counts = {
        {"app", 8},       {"dialog", 3}, {"event", 4},   {"fs", 11},
        {"image", 5},     {"menu", 22},  {"opener", 2},  {"path", 8},
        {"resources", 1}, {"tray", 12},  {"webview", 4}, {"window", 28}};
    for (const auto& [plugin, count] : counts) EXPECT_EQ(by_plugin[plugin].size(), count) << plugin;
    EXPECT_EQ(by_plugin.size(), counts.size());
    // Ascending order, which is the order the fs names come out of allowed_commands here.
    const std::vector<std::string> fs = {"exists",
                                         "mkdir",
                                         "read_dir",
                                         "read_file",
                                         "read_text_file",
                                         "read_text_file_lines",
                                         "read_text_file_lines_next",
                                         "scope-app-index",
                                         "scope-app-recursive",
                                         "write",
                                         "write_text_file"};
    EXPECT_EQ(by_plugin["fs"], fs);
    EXPECT_EQ(by_plugin["dialog"], (std::vector<std::string>{"message", "open", "save"}));
}

TEST(CommandGrants, NothingIsDeniedAndNoCommandScopes) {
    EXPECT_TRUE(grants().denied_commands.empty());
    EXPECT_TRUE(grants().command_scopes.empty());
}

TEST(CommandGrants, AnswersByCommandWindowAndOrigin) {
    struct Case {
        std::string_view command;
        std::string_view window;
        ExecutionContext origin;
        bool granted;
    };
    constexpr auto local = ExecutionContext::local;
    constexpr auto remote = ExecutionContext::remote;
    // Covers exact, case-sensitive matching of both the command key and the window label, refusal
    // from a remote origin even for granted commands, and a name without the "plugin:" prefix.
    const Case cases[] = {
        {"plugin:dialog|save", "main", local, true},
        {"plugin:fs|write_text_file", "main", local, true},
        {"plugin:opener|open_url", "main", local, true},
        {"plugin:window|internal_toggle_maximize", "main", local, true},
        {"plugin:fs|remove", "main", local, false},
        {"plugin:fs|copy_file", "main", local, false},
        {"plugin:window|set_title", "main", local, false},
        {"plugin:window|close", "main", local, false},
        {"plugin:dialog|save", "other", local, false},
        {"plugin:dialog|save", "Main", local, false},
        {"plugin:dialog|save", "main2", local, false},
        {"plugin:dialog|save", "", local, false},
        {"plugin:dialog|save", "main", remote, false},
        {"plugin:fs|write_text_file", "main", remote, false},
        {"plugin:dialog|Save", "main", local, false},
        {"plugin:dialog|save ", "main", local, false},
        {"dialog|save", "main", local, false},
        {"save_csv", "main", local, false},
    };
    for (const Case& c : cases) {
        const GrantCheck check = grants().check(c.command, c.window, c.origin);
        EXPECT_EQ(static_cast<bool>(check), c.granted) << c.command << " " << c.window;
        if (c.granted) {
            EXPECT_TRUE(check.error.empty());
        } else {
            // Every refusal carries the same text and no scopes, whatever its reason.
            EXPECT_EQ(check.error, "Command " + std::string(c.command) + " not allowed by ACL");
            EXPECT_EQ(check.scopes, nullptr);
        }
    }
}

TEST(CommandGrants, RefusalTextNamesTheCommand) {
    EXPECT_EQ(grants().check("plugin:fs|remove", "main", ExecutionContext::local).error,
              "Command plugin:fs|remove not allowed by ACL");
}

TEST(CommandGrants, DenialWinsOverAGrant) {
    CommandGrants table = build_command_grants();
    CommandGrant deny;
    deny.windows.emplace_back("*");
    // A denial for any window ("*") on one key refuses that key, while a neighbour from the same
    // plugin stays granted.
    table.denied_commands["plugin:dialog|save"].push_back(deny);
    EXPECT_FALSE(table.check("plugin:dialog|save", "main", ExecutionContext::local));
    EXPECT_TRUE(table.check("plugin:dialog|open", "main", ExecutionContext::local));
}

TEST(CommandGrants, GrantedCommandsCarryTheirPluginsGlobalScopes) {
    const GrantCheck fs =
        grants().check("plugin:fs|write_text_file", "main", ExecutionContext::local);
    ASSERT_NE(fs.scopes, nullptr);
    // The fs scope exists but lists no patterns, so it permits nothing, not even an ordinary file
    // path.
    EXPECT_TRUE(fs.scopes->allow.empty());
    EXPECT_TRUE(fs.scopes->deny.empty());
    EXPECT_FALSE(fs.scopes->permits("path", "/home/user/report.csv"));

    const GrantCheck dialog = grants().check("plugin:dialog|save", "main", ExecutionContext::local);
    EXPECT_EQ(dialog.scopes, nullptr);

    // With fs and opener carrying scopes, this count catches any further plugin gaining one.
    EXPECT_EQ(grants().global_scopes.size(), 2u);
}

TEST(CommandGrants, OpenerAllowsMailTelephoneAndWebLinksOnly) {
    const GrantCheck check =
        grants().check("plugin:opener|open_url", "main", ExecutionContext::local);
    ASSERT_NE(check.scopes, nullptr);
    const std::vector<std::string> patterns = {"mailto:*", "tel:*", "http://*", "https://*"};
    ASSERT_EQ(check.scopes->allow.size(), patterns.size());
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        EXPECT_EQ(check.scopes->allow[i].member, "url");
        EXPECT_EQ(check.scopes->allow[i].pattern, patterns[i]);
    }
    EXPECT_TRUE(check.scopes->deny.empty());

    struct Case {
        std::string_view url;
        bool allowed;
    };
    const Case cases[] = {
        {"mailto:info@example.com", true},
        {"tel:+902120000000", true},
        {"http://example.com", true},
        {"https://example.com/a/b?c=d#e", true},
        {"https://", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"httpx://example.com", false},
        {"smb://server/share", false},
        {"", false},
        {" https://example.com", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check.scopes->permits("url", c.url), c.allowed) << c.url;
    }
    // Patterns are tied to their member name, so a URL that fits an allow pattern is still refused
    // under "path".
    EXPECT_FALSE(check.scopes->permits("path", "https://example.com"));
}

TEST(CommandGrants, KeepsThePermissionDataOfThirteenPlugins) {
    std::vector<std::string> names;
    for (const auto& [name, manifest] : grants().permission_manifests) names.push_back(name);
    const std::vector<std::string> expected = {
        "core",           "core:app",  "core:event",   "core:image",  "core:menu", "core:path",
        "core:resources", "core:tray", "core:webview", "core:window", "dialog",    "fs",
        "opener"};
    // Compared as a sequence, so the manifests must come out in this ascending order.
    EXPECT_EQ(names, expected);
}

TEST(PluginOf, ReadsThePluginName) {
    // Both the "plugin:" prefix and the '|' separator are needed; otherwise the result is empty.
    EXPECT_EQ(plugin_of("plugin:fs|write_text_file"), "fs");
    EXPECT_EQ(plugin_of("plugin:dialog|save"), "dialog");
    EXPECT_EQ(plugin_of("save_csv"), "");
    EXPECT_EQ(plugin_of("plugin:fs"), "");
}

TEST(GlobPattern, MatchesStarsAndSingleCharacters) {
    struct Case {
        std::string_view pattern;
        std::string_view text;
        bool matches;
    };
    // '*' matches any run, including an empty one, and '?' exactly one character. A match must
    // cover the whole text, so "main" does not match "mainx" or "mai".
    const Case cases[] = {
        {"main", "main", true},           {"main", "mainx", false},
        {"main", "mai", false},           {"*", "", true},
        {"*", "anything", true},          {"a*c", "abbbc", true},
        {"a*c", "abbbd", false},          {"m?in", "main", true},
        {"m?in", "min", false},           {"*://*", "https://x", true},
        {"http://*", "https://x", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GlobPattern(std::string(c.pattern)).matches(c.text), c.matches)
            << c.pattern << " / " << c.text;
    }
}

}  // namespace
}  // namespace lunavera
