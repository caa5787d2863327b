// menu: menus the page builds item by item and holds by number (closed with resources|close).
//   new {kind, options?} → {rid, id}; kind "Menu", "Submenu", "MenuItem", "Check", "Icon" or
//     "Predefined"; options {id?, text?, enabled?, checked?, accelerator?, items?: [rid]}
//     (a predefined item's `item` names it: "Separator", "Copy", "Cut", "Paste", "SelectAll",
//     "Undo", "Redo")
//   create_default → {rid, id}: a menu with the edit items
//   append, prepend {rid, items: [rid]}; insert {rid, items, position} → null
//   remove {rid, item} → null; remove_at {rid, position} → the removed item, or null
//   items {rid} → [item]; get {rid, id} → the item of that id among the entries, or null;
//     an item is {rid, id, kind, text}
//   text, is_enabled, is_checked {rid} → text / boolean; set_text {rid, text},
//     set_enabled {rid, enabled}, set_checked {rid, checked}, set_accelerator {rid,
//     accelerator}, set_icon {rid, icon: an image's number or null} → null
//   popup {rid, window?, at?: {x, y}} → the id of the chosen item, or null when dismissed
//   set_as_window_menu, set_as_app_menu, set_as_help_menu_for_nsapp,
//     set_as_windows_menu_for_nsapp → an error: the program's windows carry no menu bar
#include <atomic>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>
#include <mutex>

#include "core_services.hpp"
#include "service.hpp"

namespace lunavera::commands {

namespace {

using boost::json::object;
using boost::json::value;

// The only kinds `new` accepts; any other kind is refused before the options are read, so nothing
// gets registered.
constexpr std::string_view kinds[] = {"Menu", "Submenu", "MenuItem", "Check", "Icon", "Predefined"};
// Each predefined name is paired with the text its item gets when `options.text` is empty. Only
// that text is kept on the item, not the name. Separator's empty text is what makes entry_of raise
// its flag for a Predefined item.
constexpr std::pair<std::string_view, std::string_view> predefined[] = {
    {"Separator", ""}, {"Undo", "Undo"},   {"Redo", "Redo"},           {"Cut", "Cut"},
    {"Copy", "Copy"},  {"Paste", "Paste"}, {"SelectAll", "Select All"}};

// One node of a menu tree, registered in the resource table under `rid`. `kind` decides whether
// the node may hold children, carry a checked state or take an icon. `items` holds shared
// pointers, so one item can sit in several menus and lives while any menu or the table holds it.
struct MenuItem final : Resource {
    std::mutex mutex;
    std::uint32_t rid = 0;
    std::string kind;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::string accelerator;
    std::optional<std::uint32_t> icon;
    std::vector<std::shared_ptr<MenuItem>> items;

    // Only these two kinds may hold children. container() and the `items` option of `new` both
    // rely on this.
    bool has_items() const { return kind == "Menu" || kind == "Submenu"; }
};

class Menus {
  public:
    explicit Menus(std::shared_ptr<ResourceTable> resources) : resources_(std::move(resources)) {}

    // Looks up the number under `key` in the resource table. When the table gives nothing back, as
    // for a closed rid, it fails with the rid in the message.
    std::shared_ptr<MenuItem> item(const Call& call, std::string_view key = "rid") const {
        const auto rid = call.id(key);
        auto found = resources_->get<MenuItem>(rid);
        if (!found) throw CommandFailure("resource id " + std::to_string(rid) + " is invalid");
        return found;
    }

    // Like item, but it also demands a Menu or Submenu, the only kinds whose `items` the commands
    // may list or edit.
    std::shared_ptr<MenuItem> container(const Call& call) const {
        auto menu = item(call);
        if (!menu->has_items()) throw CommandFailure("a " + menu->kind + " holds no items");
        return menu;
    }

    std::shared_ptr<MenuItem> make(std::string kind, std::string id, std::string text) {
        auto made = std::make_shared<MenuItem>();
        made->kind = std::move(kind);
        // An empty id becomes "item-N" from a per-service counter that starts at 1 and advances
        // only for unnamed items. Given ids are never checked against other ids, so `get` answers
        // the first entry that matches.
        made->id = id.empty() ? "item-" + std::to_string(next_id_++) : std::move(id);
        made->text = std::move(text);
        made->rid = resources_->add(made);
        return made;
    }

    // Turns a JSON array of rids into items, checking every entry before the caller changes
    // anything. An empty array gives an empty list. An entry fails, with its JSON in the message,
    // if it is not a non-negative integer, names no item, or names a Menu.
    std::vector<std::shared_ptr<MenuItem>> listed(const Call& call, std::string_view key,
                                                  const value& list) const {
        if (!list.is_array()) call.fail_type(key, list, "a sequence");
        std::vector<std::shared_ptr<MenuItem>> out;
        for (const auto& entry : list.get_array()) {
            const auto* rid = entry.if_int64();
            auto found = rid && *rid >= 0
                             ? resources_->get<MenuItem>(static_cast<std::uint32_t>(*rid))
                             : nullptr;
            // A Menu can only be a root and cannot be listed inside another; a Submenu can.
            if (!found || found->kind == "Menu") {
                throw CommandFailure("not a menu item: " + boost::json::serialize(entry));
            }
            out.push_back(std::move(found));
        }
        return out;
    }

  private:
    std::shared_ptr<ResourceTable> resources_;
    std::atomic<std::uint32_t> next_id_{1};
};

// The JSON shape answered by items, get and remove_at. It is read under the item's lock so the
// four fields are taken together.
value item_json(MenuItem& item) {
    std::lock_guard lock(item.mutex);
    return object{{"rid", item.rid}, {"id", item.id}, {"kind", item.kind}, {"text", item.text}};
}

// Copies the live tree into plain MenuEntry values for the desktop, recursing through `items`
// while the parent's lock is held. `checked` stays unset except on Check items. The flag built
// from kind and text is true only for a Predefined item with empty text.
MenuEntry entry_of(MenuItem& item) {
    std::lock_guard lock(item.mutex);
    MenuEntry entry{item.rid,
                    item.id,
                    item.text,
                    item.enabled,
                    std::nullopt,
                    item.kind == "Predefined" && item.text.empty(),
                    {}};
    if (item.kind == "Check") entry.checked = item.checked;
    for (const auto& child : item.items) entry.items.push_back(entry_of(*child));
    return entry;
}

// Depth-first search of a snapshot, the root included, where the first match in that order wins.
// The returned pointer stays valid only while `entry` lives.
const MenuEntry* find_entry(const MenuEntry& entry, std::uint32_t rid) {
    if (entry.rid == rid) return &entry;
    for (const auto& child : entry.items) {
        if (const auto* found = find_entry(child, rid)) return found;
    }
    return nullptr;
}

// Validates the kind and every option, then makes and fills the item. For example, {kind:
// "Predefined", options: {item: "SelectAll"}} gets the text "Select All", while an explicit `text`
// is kept as given.
std::shared_ptr<MenuItem> new_item(Menus& menus, const Call& call) {
    const auto kind = call.text("kind");
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds)) {
        throw CommandFailure("unknown menu item kind: " + kind);
    }
    const auto* options_value = call.optional("options");
    if (options_value && !options_value->is_object()) {
        call.fail_type("options", *options_value, "struct MenuItemOptions");
    }
    const object empty;
    const object& options = options_value ? options_value->get_object() : empty;
    // An absent or null option reads as the empty string, which for `id` means a generated id. A
    // value of the wrong type fails under the name `options`.
    auto text_of = [&](std::string_view key) -> std::string {
        const auto* v = options.if_contains(key);
        if (!v || v->is_null()) return {};
        if (!v->is_string()) call.fail_type("options", *v, "a string");
        return std::string(v->get_string());
    };
    auto flag_of = [&](std::string_view key, bool fallback) {
        const auto* v = options.if_contains(key);
        if (!v || v->is_null()) return fallback;
        if (!v->is_bool()) call.fail_type("options", *v, "a boolean");
        return v->get_bool();
    };
    std::string text = text_of("text");
    if (kind == "Predefined") {
        // An absent `item` reads as an empty name, which matches no entry and fails.
        const auto name = text_of("item");
        const auto it = std::find_if(std::begin(predefined), std::end(predefined),
                                     [&](const auto& p) { return p.first == name; });
        if (it == std::end(predefined)) throw CommandFailure("unknown predefined item: " + name);
        if (text.empty()) text = it->second;
    }
    // Everything is read before the item exists, so that a refused call leaves nothing behind.
    const bool enabled = flag_of("enabled", true);
    const bool checked = flag_of("checked", false);
    auto accelerator = text_of("accelerator");
    std::vector<std::shared_ptr<MenuItem>> items;
    // `items` is accepted only on the kinds that hold children, and null counts as absent.
    if (const auto* list = options.if_contains("items"); list && !list->is_null()) {
        if (kind != "Menu" && kind != "Submenu")
            throw CommandFailure("a " + kind + " holds no items");
        items = menus.listed(call, "options", *list);
    }
    // Made last, so every refusal above happens before the resource table is touched.
    auto item = menus.make(kind, text_of("id"), std::move(text));
    item->enabled = enabled;
    item->checked = checked;
    item->accelerator = std::move(accelerator);
    item->items = std::move(items);
    return item;
}

// The entries of a menu as they are now.
std::vector<std::shared_ptr<MenuItem>> entries(MenuItem& menu) {
    // Copies the list under the lock, so callers can walk it and lock each child without holding
    // the menu's lock.
    std::lock_guard lock(menu.mutex);
    return menu.items;
}

// The unused pointer only selects the overload for T; text goes through the call's string reader.
std::string read_member(const Call& call, std::string_view key, const std::string*) {
    return call.text(key);
}

// A setter's value must be a JSON boolean; the string "true", for example, is refused.
bool read_member(const Call& call, std::string_view key, const bool*) {
    const auto& v = call.value(key);
    if (!v.is_bool()) call.fail_type(key, v, "a boolean");
    return v.get_bool();
}

// "<getter> {rid}" answers the member; "set_<key> {rid, <key>}" sets it. Only items of
// `only_kind` have it, when that is given.
template <typename T>
void add_property(CommandTable& table, const std::shared_ptr<Menus>& menus, const char* getter,
                  const char* key, T MenuItem::*member, std::string_view only_kind) {
    // Checks the kind before any argument is read and names the command in the error, as in "only
    // a Check item has `set_checked`".
    auto item_of = [menus, only_kind](const Call& call) {
        auto item = menus->item(call);
        if (!only_kind.empty() && item->kind != only_kind) {
            throw CommandFailure("only a " + std::string(only_kind) + " item has `" +
                                 std::string(call.command()) + "`");
        }
        return item;
    };
    table[getter] = [item_of, member](const Call& call) -> value {
        auto item = item_of(call);
        std::lock_guard lock(item->mutex);
        return value((*item).*member);
    };
    // The new value is read before the lock is taken, so a bad argument leaves the member
    // unchanged.
    table[std::string("set_") + key] = [item_of, key, member](const Call& call) -> value {
        auto item = item_of(call);
        auto read = read_member(call, key, static_cast<const T*>(nullptr));
        std::lock_guard lock(item->mutex);
        (*item).*member = std::move(read);
        return value();
    };
}

void insert_items(Menus& menus, const Call& call, std::optional<std::size_t> position) {
    auto menu = menus.container(call);
    auto items = menus.listed(call, "items", call.value("items"));
    std::lock_guard lock(menu->mutex);
    // An absent position means the end, and a position past the end is clamped. In a menu of 2
    // entries, position 5 inserts at 2. The new items keep their list order, and duplicates are
    // not checked.
    const auto at = std::min(position.value_or(menu->items.size()), menu->items.size());
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), items.begin(),
                       items.end());
}

}  // namespace

std::unique_ptr<Plugin> make_menu_service(const CoreParts& parts) {
    auto menus = std::make_shared<Menus>(parts.resources);
    DesktopLayer& desktop = *parts.desktop;
    CommandTable table;
    table["new"] = [menus](const Call& call) -> value {
        auto item = new_item(*menus, call);
        return object{{"rid", item->rid}, {"id", item->id}};
    };
    table["create_default"] = [menus](const Call&) -> value {
        // In a fresh service the menu takes id "item-1" and the seven predefined items take
        // "item-2" to "item-8", since the submenu is given "edit".
        auto menu = menus->make("Menu", "", "");
        auto edit = menus->make("Submenu", "edit", "Edit");
        for (std::string_view name :
             {"Undo", "Redo", "Separator", "Cut", "Copy", "Paste", "SelectAll"}) {
            // Every name listed above is in `predefined`, so this lookup always finds one.
            const auto it = std::find_if(std::begin(predefined), std::end(predefined),
                                         [&](const auto& p) { return p.first == name; });
            edit->items.push_back(menus->make("Predefined", "", std::string(it->second)));
        }
        menu->items.push_back(edit);
        return object{{"rid", menu->rid}, {"id", menu->id}};
    };
    table["append"] = [menus](const Call& call) -> value {
        insert_items(*menus, call, std::nullopt);
        return value();
    };
    table["prepend"] = [menus](const Call& call) -> value {
        insert_items(*menus, call, 0);
        return value();
    };
    table["insert"] = [menus](const Call& call) -> value {
        insert_items(*menus, call, call.id("position"));
        return value();
    };
    table["remove"] = [menus](const Call& call) -> value {
        auto menu = menus->container(call);
        auto item = menus->item(call, "item");
        std::lock_guard lock(menu->mutex);
        // Compares by pointer and removes every occurrence of the item. The item itself stays in
        // the resource table and can be added again.
        if (std::erase(menu->items, item) == 0) throw CommandFailure("the item is not in the menu");
        return value();
    };
    table["remove_at"] = [menus](const Call& call) -> value {
        auto menu = menus->container(call);
        const auto position = call.id("position");
        std::shared_ptr<MenuItem> removed;
        {
            std::lock_guard lock(menu->mutex);
            // An out-of-range position answers null rather than an error, unlike remove.
            if (position >= menu->items.size()) return value();
            removed = menu->items[position];
            menu->items.erase(menu->items.begin() + position);
        }
        // Serialised after the menu's lock is released, so two item locks are never held at once
        // here.
        return item_json(*removed);
    };
    table["items"] = [menus](const Call& call) -> value {
        boost::json::array out;
        // Lists only the direct entries; a Submenu's own entries are not flattened in.
        for (const auto& item : entries(*menus->container(call))) out.push_back(item_json(*item));
        return out;
    };
    table["get"] = [menus](const Call& call) -> value {
        auto menu = menus->container(call);
        const auto id = call.text("id");
        // Searches direct entries only and answers the first with a matching id.
        for (const auto& item : entries(*menu)) {
            if (item->id == id) return item_json(*item);
        }
        return value();
    };
    add_property(table, menus, "text", "text", &MenuItem::text, "");
    add_property(table, menus, "is_enabled", "enabled", &MenuItem::enabled, "");
    // Only Check items answer or take `checked`, while text and enabled apply to every kind.
    add_property(table, menus, "is_checked", "checked", &MenuItem::checked, "Check");
    table["set_accelerator"] = [menus](const Call& call) -> value {
        auto item = menus->item(call);
        // Any kind may take an accelerator, and an absent one clears it to the empty string.
        auto accelerator = call.optional_text("accelerator").value_or("");
        std::lock_guard lock(item->mutex);
        item->accelerator = std::move(accelerator);
        return value();
    };
    table["set_icon"] = [menus](const Call& call) -> value {
        auto item = menus->item(call);
        if (item->kind != "Icon") throw CommandFailure("only an Icon item has an icon");
        std::optional<std::uint32_t> icon;
        // Without `icon` the item's icon is cleared; a given number is stored as it comes.
        if (call.optional("icon")) icon = call.id("icon");
        std::lock_guard lock(item->mutex);
        item->icon = icon;
        return value();
    };
    table["popup"] = [menus, &desktop](const Call& call) -> value {
        // The desktop works on a snapshot, so no item lock is held while the user chooses. Changes
        // made meanwhile do not affect the answer.
        const auto menu = entry_of(*menus->container(call));
        // Without `window`, the menu opens over the window that sent the request.
        const auto window = call.optional_text("window").value_or(call.request().window_label);
        std::optional<Position> at;
        if (const auto* point = call.optional("at")) {
            if (!point->is_object()) call.fail_type("at", *point, "struct Position");
            const auto& o = point->get_object();
            const auto* x = o.if_contains("x");
            const auto* y = o.if_contains("y");
            if (!x || !y || !x->is_number() || !y->is_number()) {
                call.fail_type("at", *point, "struct Position");
            }
            // Coordinates are cast from double to int, truncating toward zero: 10.7 becomes 10 and
            // -0.5 becomes 0.
            at = Position{static_cast<int>(x->to_number<double>()),
                          static_cast<int>(y->to_number<double>())};
        }
        auto chosen = desktop.popup_menu(window, menu, at);
        // A string from the desktop is its error. Otherwise an rid means a choice and no value
        // means the menu was dismissed.
        if (auto* error = std::get_if<std::string>(&chosen)) throw CommandFailure(*error);
        const auto rid = std::get<std::optional<std::uint32_t>>(chosen);
        // The chosen rid maps back to the item's id through the same snapshot; an rid not found
        // there answers null.
        const auto* entry = rid ? find_entry(menu, *rid) : nullptr;
        return entry ? value(entry->id) : value();
    };
    for (const char* name : {"set_as_window_menu", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                             "set_as_windows_menu_for_nsapp"}) {
        // Refuses whatever the arguments are, without looking up the rid.
        table[name] = [](const Call&) -> value {
            throw CommandFailure("the program's windows carry no menu bar");
        };
    }
    return std::make_unique<ServicePlugin>("menu", std::move(table));
}

}  // namespace lunavera::commands
