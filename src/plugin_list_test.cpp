/*
 * Checks PluginList ordering and replacement with a stub plug-in that counts its own destruction
 * through a shared counter and carries a tag that tells two same-named registrations apart.
 */
#include "plugin_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace lunavera {
namespace {

class NamedPlugin : public commands::Plugin {
  public:
    NamedPlugin(std::string name, int tag, int* released)
        : name_(std::move(name)), tag_(tag), released_(released) {}
    // Counting destructions shows that replacing a plug-in releases exactly the old one.
    ~NamedPlugin() override {
        if (released_) ++*released_;
    }
    std::string_view name() const override { return name_; }
    bool knows(std::string_view) const override { return false; }
    void handle(std::string_view, commands::CommandRequest&,
                const commands::GrantScopes&) override {}
    int tag() const { return tag_; }

  private:
    std::string name_;
    int tag_;
    int* released_;
};

std::vector<std::pair<std::string, int>> names_and_tags(const PluginList& list) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& p : list.entries()) {
        // The cast holds only because every entry in these tests is a NamedPlugin.
        out.emplace_back(std::string(p->name()), static_cast<const NamedPlugin&>(*p).tag());
    }
    return out;
}

TEST(PluginList, KeepsRegistrationOrder) {
    PluginList list;
    for (const char* name : {"fs", "dialog", "opener"})
        list.add(std::make_unique<NamedPlugin>(name, 1, nullptr));
    EXPECT_EQ(names_and_tags(list),
              (std::vector<std::pair<std::string, int>>{{"fs", 1}, {"dialog", 1}, {"opener", 1}}));
}

TEST(PluginList, ALaterNameReplacesTheEarlierAndTakesTheLastPlace) {
    int released = 0;
    PluginList list;
    list.add(std::make_unique<NamedPlugin>("fs", 1, &released));
    list.add(std::make_unique<NamedPlugin>("dialog", 1, &released));
    list.add(std::make_unique<NamedPlugin>("opener", 1, &released));
    // Re-adding fs moves it from first to last place, so the order becomes dialog, opener, fs.
    list.add(std::make_unique<NamedPlugin>("fs", 2, &released));
    // Only the first fs is destroyed; the new fs with tag 2 stays in the list.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(names_and_tags(list),
              (std::vector<std::pair<std::string, int>>{{"dialog", 1}, {"opener", 1}, {"fs", 2}}));
    EXPECT_EQ(static_cast<NamedPlugin*>(list.find("fs"))->tag(), 2);
    // Lookup is case-sensitive, so FS misses, and an unregistered name gives null.
    EXPECT_EQ(list.find("FS"), nullptr);
    EXPECT_EQ(list.find("updater"), nullptr);
}

}  // namespace
}  // namespace lunavera
