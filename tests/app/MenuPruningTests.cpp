// Menu pruning on menu values.
#include <gtest/gtest.h>

#include "app/MenuPruning.h"

namespace lumivane {
namespace {

// With no name given, the item carries a title alone, which is how "Zoom In" enters the tests
// below.
MenuItem named(const char* title, const char* name = "") {
    MenuItem item;
    item.title = title;
    item.name = name;
    return item;
}

// "—" for a divider, else the title.
std::vector<std::string> shape(const MenuItems& items) {
    // Flattens a menu to one string per entry, so a whole result is compared at once, order and
    // dividers included.
    std::vector<std::string> out;
    for (const MenuItem& item : items) out.push_back(item.isDivider() ? "—" : item.title.toStdString());
    return out;
}

TEST(PruneMenu, UnsupportedEntriesGoAndDividersAreTidied) {
    // A divider, Close and a divider: nothing is left.
    EXPECT_TRUE(pruneMenu({MenuItem::divider(), named("Close", "performClose"), MenuItem::divider()}).empty());

    // Close All, Start Dictation and Emoji go. The leading divider then has nothing before it, the
    // two around Close All meet and count as one, and the one after Save has nothing behind it,
    // which leaves New, a divider and Save.
    const MenuItems tidied = pruneMenu({MenuItem::divider(), named("New", "new"), MenuItem::divider(),
                                        named("Close All", "closeAll"), MenuItem::divider(), named("Save", "save"),
                                        named("Start Dictation…", "startDictation"), MenuItem::divider(),
                                        named("Emoji & Symbols", "orderFrontCharacterPalette")});
    EXPECT_EQ(shape(tidied), (std::vector<std::string>{"New", "—", "Save"}));
}

TEST(PruneMenu, TheFullScreenEntryGetsADividerBeforeItUnlessFirst) {
    // No divider is passed in here; the one expected comes from the pruning.
    EXPECT_EQ(shape(pruneMenu({named("Zoom In"), named("Enter Full Screen", "toggleFullScreen")})),
              (std::vector<std::string>{"Zoom In", "—", "Enter Full Screen"}));
    EXPECT_EQ(shape(pruneMenu({named("Enter Full Screen", "toggleFullScreen"), named("Zoom In")})),
              (std::vector<std::string>{"Enter Full Screen", "Zoom In"}));
    // A divider already in place is kept as the only one, not doubled.
    EXPECT_EQ(shape(pruneMenu({named("Zoom In"), MenuItem::divider(), named("Enter Full Screen", "toggleFullScreen")})),
              (std::vector<std::string>{"Zoom In", "—", "Enter Full Screen"}));
}

}  // namespace
}  // namespace lumivane
