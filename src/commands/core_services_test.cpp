/*
 * Drives the core services through their plugin interface, over a fake desktop that answers fixed
 * windows, monitors, folders and images and records page callbacks. Services builds all eight
 * services over one resource table and event hub. Its call sends a JSON payload to
 * "service|command" and turns the single reply into text. One table-driven test checks answers and
 * error messages command by command. The others follow state across calls: event listeners, and a
 * menu from creation to closing.
 */
#include "core_services.hpp"

#include <gtest/gtest.h>

#include <map>

#include "test_support.hpp"

namespace lunavera::commands {
namespace {

using testing::json_quoted;
using testing::ReplyBox;

// Two windows on two monitors, side by side; records the callbacks the page would run.
class FakeDesktop final : public DesktopLayer {
  public:
    // Every page callback in arrival order, as window label, callback number and JSON text; the
    // event test compares against this.
    std::vector<std::tuple<std::string, std::uint32_t, std::string>> callbacks;
    std::vector<std::string> maximized;

    // The side window "yan" starts as a copy of main, so it shares main's size and first monitor
    // and differs only in label, title and resizable.
    std::vector<WindowInfo> windows() override {
        WindowInfo main;
        main.label = "main";
        main.title = "Tarvik Digital POS";
        main.inner_size = {1280, 800};
        main.resizable = true;
        main.monitor = monitors()[0];
        WindowInfo side = main;
        side.label = "yan";
        side.title = "Mutfak";
        side.resizable = false;
        return {main, side};
    }
    // The first monitor is the one marked true, with a work area 40 pixels shorter than its size.
    // The second starts at x 1920 with scale 2, so the point (1920, 5) falls on it and x = -1
    // falls on neither.
    std::vector<MonitorInfo> monitors() override {
        return {{"DELL", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1, true},
                {"HP", {1920, 0}, {1280, 1024}, {1920, 0}, {1280, 1024}, 2, false}};
    }
    Position cursor_position() override { return {2000, 10}; }
    // Records the label and succeeds only for "main".
    bool toggle_maximize(std::string_view label) override {
        maximized.emplace_back(label);
        return label == "main";
    }
    // Always an error, whose text the webview case expects verbatim.
    std::optional<std::string> toggle_devtools(std::string_view) override {
        return "the developer tools are not part of this build";
    }
    // Every folder except videos exists under "/ev/". So appConfig resolves to "/ev/config" plus
    // the identifier, and videos gives the missing-folder error.
    std::optional<std::string> directory(std::string_view name) override {
        if (name == "videos") return std::nullopt;
        return "/ev/" + std::string(name);
    }
    // Empty bytes fail with the message the image case expects. Any other input gives one pixel
    // whose first channel is the first byte.
    std::variant<Image, std::string> decode_image(std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return std::string("Unrecognized image file format");
        return Image{1, 1, {bytes[0], 0, 0, 255}};
    }
    void run_page_callback(std::string_view label, std::uint32_t callback,
                           std::string json) override {
        callbacks.emplace_back(label, callback, std::move(json));
    }
    // Ignores window and position, picks the last direct entry, and dismisses an empty menu. That
    // is why the menu test's popup answers the id of the item appended last.
    std::variant<std::optional<std::uint32_t>, std::string> popup_menu(
        std::string_view, const MenuEntry& menu, std::optional<Position>) override {
        // As if the user chose the last entry.
        if (menu.items.empty()) return std::optional<std::uint32_t>{};
        return std::optional<std::uint32_t>(menu.items.back().rid);
    }
};

struct Services {
    FakeDesktop desktop;
    std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
    // Built from desktop, which is why desktop is declared above it.
    std::shared_ptr<EventHub> events = std::make_shared<EventHub>(desktop);
    // std::less<> lets call look plugins up by a string_view cut from the address.
    std::map<std::string, std::unique_ptr<Plugin>, std::less<>> plugins;

    Services() {
        // The four identity strings are the ones app|name, app|identifier and app|platform_version
        // answer in the table test.
        CoreParts parts{{"Tarvik Digital POS", "1.0.0", "com.lunavera.pos", "GTK 3, WebKitGTK 2"},
                        &desktop,
                        resources,
                        events,
                        std::make_shared<FsScope>()};
        for (auto& service : make_core_services(parts)) {
            const std::string name(service->name());
            plugins.emplace(name, std::move(service));
        }
    }

    // "window|title" with a JSON payload; answers the reply's JSON, an error as "error: <text>".
    std::string call(std::string_view address, std::string payload = "{}",
                     std::string window = "main") {
        // For "window|title", the plugin is "window" and the command is "title".
        const auto bar = address.find('|');
        const auto command = address.substr(bar + 1);
        ReplyBox box;
        auto request =
            testing::json_request("plugin:" + std::string(address), std::move(payload), box);
        // The sending window's label is what window commands use when no label is given, and what
        // event|listen ties a listener to.
        request.window_label = std::move(window);
        auto& plugin = *plugins.find(address.substr(0, bar))->second;
        EXPECT_TRUE(plugin.knows(command)) << address;
        plugin.handle(command, request, GrantScopes{});
        // Each command must answer exactly once, whether with a value or an error.
        EXPECT_EQ(box.count, 1) << address;
        if (!box.reply) return "no answer";
        // Error messages come back as JSON text too, so they appear quoted after "error: ".
        return box.reply->ok ? box.reply->json : "error: " + box.reply->json;
    }
};

// One row of the table test: address, JSON payload, and the text Services::call should return.
struct Case {
    const char* address;
    const char* payload;
    const char* answer;
};

TEST(CoreServices, AnswerWhatTheirCommandsName) {
    // Worked cases: the trailing slash of "/kasa/rapor.csv/" is trimmed before ".csv" is stripped.
    // join skips the empty part and folds "kasa/../gun" to "gun". resolve restarts at "/z" and
    // trims "w/". normalize keeps the separator left where ".." removed "c". resolve_directory
    // puts the identifier between the config folder and "ayar.json".
    const Case cases[] = {
        {"path|basename", R"({"path":"/kasa/rapor.csv/","ext":".csv"})", R"("rapor")"},
        {"path|basename", R"({"path":"/"})", R"(error: "the path has no last component")"},
        {"path|dirname", R"({"path":"/kasa/rapor.csv"})", R"("/kasa")"},
        {"path|dirname", R"({"path":"rapor.csv"})", R"(".")"},
        {"path|dirname", R"({"path":"/"})", R"(error: "the path has no parent")"},
        {"path|extname", R"({"path":"/kasa/rapor.csv"})", R"("csv")"},
        {"path|extname", R"({"path":"/kasa/rapor"})", R"(error: "the path has no extension")"},
        {"path|is_absolute", R"({"path":"kasa/rapor.csv"})", "false"},
        {"path|join", R"({"paths":["kasa","","../gun","sonu.csv"]})", R"("gun/sonu.csv")"},
        {"path|join", R"({"paths":[]})", R"(".")"},
        {"path|normalize", R"({"path":"/a//b/./c/.."})", R"("/a/b/")"},
        {"path|resolve", R"({"paths":["/x","y","/z","w/"]})", R"("/z/w")"},
        {"path|resolve_directory", R"({"directory":"appConfig","path":"ayar.json"})",
         R"("/ev/config/com.lunavera.pos/ayar.json")"},
        {"path|resolve_directory", R"({"directory":"videos"})",
         R"(error: "this system has no videos folder")"},
        {"path|resolve_directory", R"({"directory":"home","path":"../root"})",
         R"(error: "the path must stay inside the folder: ../root")"},
        {"path|resolve_directory", R"({"directory":"nowhere"})",
         R"(error: "unknown folder name: nowhere")"},
        {"path|join", R"({"paths":"a"})",
         R"(error: "invalid args `paths` for command `join`: invalid type: string \"a\", expected a sequence")"},
        {"app|name", "{}", R"("Tarvik Digital POS")"},
        {"app|identifier", "{}", R"("com.lunavera.pos")"},
        {"app|platform_version", "{}", R"("GTK 3, WebKitGTK 2")"},
        {"app|bundle_type", "{}", "null"},
        {"app|supports_multiple_windows", "{}", "true"},
        {"app|remove_listener", R"({"event":"back","handler":3})",
         R"(error: "no such listener of back")"},
        {"window|title", "{}", R"("Tarvik Digital POS")"},
        {"window|title", R"({"label":"yan"})", R"("Mutfak")"},
        {"window|title", R"({"label":"yok"})", R"(error: "window not found: yok")"},
        {"window|inner_size", "{}", R"({"width":1280,"height":800})"},
        {"window|is_maximizable", R"({"label":"yan"})", "false"},
        {"window|theme", "{}", R"("light")"},
        {"window|get_all_windows", "{}", R"(["main","yan"])"},
        {"window|activity_name", "{}", "null"},
        {"window|primary_monitor", "{}",
         R"({"name":"DELL","position":{"x":0,"y":0},"size":{"width":1920,"height":1080},)"
         R"("workArea":{"position":{"x":0,"y":0},"size":{"width":1920,"height":1040}},"scaleFactor":1E0})"},
        {"window|monitor_from_point", R"({"x":1920,"y":5})",
         R"({"name":"HP","position":{"x":1920,"y":0},"size":{"width":1280,"height":1024},)"
         R"("workArea":{"position":{"x":1920,"y":0},"size":{"width":1280,"height":1024}},"scaleFactor":2E0})"},
        {"window|monitor_from_point", R"({"x":-1,"y":5})", "null"},
        {"window|cursor_position", "{}", R"({"x":2000,"y":10})"},
        {"window|internal_toggle_maximize", R"({"label":"yok"})",
         R"(error: "window not found: yok")"},
        {"webview|get_all_webviews", "{}",
         R"([{"label":"main","windowLabel":"main"},{"label":"yan","windowLabel":"yan"}])"},
        {"webview|internal_toggle_devtools", "{}",
         R"(error: "the developer tools are not part of this build")"},
        {"image|new", R"({"rgba":[1,2,3],"width":1,"height":1})",
         R"(error: "the pixels do not fill a 1×1 image")"},
        {"image|from_bytes", R"({"bytes":[]})", R"(error: "Unrecognized image file format")"},
        {"image|from_bytes", R"({"bytes":[256]})",
         R"(error: "invalid args `bytes` for command `from_bytes`: invalid type: integer `256`, expected u8")"},
        {"resources|close", R"({"rid":99})", R"(error: "resource id 99 is invalid")"},
        {"menu|new", R"({"kind":"Tray"})", R"(error: "unknown menu item kind: Tray")"},
        {"menu|set_as_app_menu", R"({"rid":1})",
         R"(error: "the program's windows carry no menu bar")"},
    };
    // One Services serves every case, so whatever a case changes is seen by the cases after it.
    Services services;
    for (const auto& c : cases) {
        EXPECT_EQ(services.call(c.address, c.payload), c.answer) << c.address << " " << c.payload;
    }
}

TEST(CoreServices, EventsReachTheListenersOfTheirNameAndTarget) {
    Services s;
    // listen answers the listener's id as JSON text, which is spliced into the expected payloads
    // and into unlisten below.
    const auto main_id = s.call("event|listen", R"({"event":"masa","handler":7})", "main");
    const auto side_id = s.call("event|listen", R"({"event":"masa","handler":9})", "yan");
    s.call("event|listen", R"({"event":"baska","handler":8})", "main");
    // emit reaches both "masa" listeners but not the "baska" one, and emit_to reaches only the one
    // in "yan". A missing payload arrives as null.
    EXPECT_EQ(s.call("event|emit", R"({"event":"masa","payload":{"no":4}})"), "null");
    EXPECT_EQ(s.call("event|emit_to", R"({"target":"yan","event":"masa"})"), "null");
    using Delivered = std::tuple<std::string, std::uint32_t, std::string>;
    EXPECT_EQ(s.desktop.callbacks,
              (std::vector<Delivered>{
                  {"main", 7, R"({"event":"masa","id":)" + main_id + R"(,"payload":{"no":4}})"},
                  {"yan", 9, R"({"event":"masa","id":)" + side_id + R"(,"payload":{"no":4}})"},
                  {"yan", 9, R"({"event":"masa","id":)" + side_id + R"(,"payload":null})"}}));

    // A new page in the window forgets the old page's listeners.
    s.events->page_started("yan");
    s.desktop.callbacks.clear();
    // With yan's listeners dropped by page_started, only main's listener receives this.
    s.call("event|emit", R"({"event":"masa"})");
    EXPECT_EQ(s.desktop.callbacks.size(), 1u);
    // The first unlisten removes main's listener. The second finds nothing and fails with that id
    // in the message.
    EXPECT_EQ(s.call("event|unlisten", R"({"event":"masa","eventId":)" + main_id + "}"), "null");
    EXPECT_EQ(s.call("event|unlisten", R"({"event":"masa","eventId":)" + main_id + "}"),
              "error: " + json_quoted("no listener " + main_id + " of event masa"));
}

TEST(CoreServices, MenusAreBuiltQueriedAndShown) {
    Services s;
    // Takes the text between the first ':' and the first ',' of a {"rid":N,"id":...} reply, which
    // is N.
    auto rid_of = [](const std::string& made) {
        const auto start = made.find(':') + 1;
        return made.substr(start, made.find(',') - start);
    };
    const auto check = rid_of(
        s.call("menu|new",
               R"({"kind":"Check","options":{"id":"servis","text":"Servis","checked":true}})"));
    const auto item = rid_of(
        s.call("menu|new", R"({"kind":"MenuItem","options":{"id":"hesap","text":"Hesap"}})"));
    // The menu starts with the check item inside, so after append it lists the check item first,
    // then the plain one.
    const auto menu =
        rid_of(s.call("menu|new", R"({"kind":"Menu","options":{"items":[)" + check + "]}}"));
    EXPECT_EQ(s.call("menu|append", R"({"rid":)" + menu + R"(,"items":[)" + item + "]}"), "null");
    EXPECT_EQ(s.call("menu|items", R"({"rid":)" + menu + "}"),
              R"([{"rid":)" + check + R"(,"id":"servis","kind":"Check","text":"Servis"},)" +
                  R"({"rid":)" + item + R"(,"id":"hesap","kind":"MenuItem","text":"Hesap"}])");
    EXPECT_EQ(s.call("menu|is_checked", R"({"rid":)" + check + "}"), "true");
    EXPECT_EQ(s.call("menu|set_checked", R"({"rid":)" + item + R"(,"checked":true})"),
              R"(error: "only a Check item has `set_checked`")");
    EXPECT_EQ(s.call("menu|set_text", R"({"rid":)" + item + R"(,"text":"Hesap iste"})"), "null");
    EXPECT_EQ(s.call("menu|get", R"({"rid":)" + menu + R"(,"id":"hesap"})"),
              R"({"rid":)" + item + R"(,"id":"hesap","kind":"MenuItem","text":"Hesap iste"})");
    // The fake desktop picks the last entry, so popup answers that entry's id, not its rid.
    EXPECT_EQ(s.call("menu|popup", R"({"rid":)" + menu + "}"), R"("hesap")");
    EXPECT_EQ(s.call("menu|remove_at", R"({"rid":)" + menu + R"(,"position":0})"),
              R"({"rid":)" + check + R"(,"id":"servis","kind":"Check","text":"Servis"})");
    // Only one entry remains, so position 5 is out of range and answers null.
    EXPECT_EQ(s.call("menu|remove_at", R"({"rid":)" + menu + R"(,"position":5})"), "null");
    // A MenuItem is not a container, even when the list is empty.
    EXPECT_EQ(s.call("menu|append", R"({"rid":)" + item + R"(,"items":[]})"),
              R"(error: "a MenuItem holds no items")");
    // Closing drops the menu from the resource table, so the next lookup by its rid fails.
    EXPECT_EQ(s.call("resources|close", R"({"rid":)" + menu + "}"), "null");
    EXPECT_EQ(s.call("menu|items", R"({"rid":)" + menu + "}"),
              "error: " + json_quoted("resource id " + menu + " is invalid"));
}

}  // namespace
}  // namespace lunavera::commands
