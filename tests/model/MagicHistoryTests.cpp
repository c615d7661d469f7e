/*
 * Checks how a new request enters the history: a call takes the text, tab, existing entries and a
 * date, and gives back either a whole new list or nothing. The history passed in is const, so each
 * expectation is about the returned list. The last test covers the conversions between tabs, their
 * raw strings, titles and kinds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/MagicHistoryAdd.h"

namespace lumivane {
namespace {

using MagicHistory::Entry;

// Reduces entries to their texts so that order and length are compared in one step; tab and date
// are checked apart.
std::vector<std::string> texts(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries) out.push_back(e.text);
    return out;
}

TEST(MagicHistoryAdd, TrimsDropsRepeatsAndPutsTheNewestFirst) {
    const std::vector<Entry> history{{"make it faster", "local", Date{10}}, {"add a title", "claude", Date{5}}};
    struct Case {
        const char* name;
        std::string text;
        MagicAgentTab tab;
        std::vector<std::string> expected;  // empty: nothing recorded
    };
    const std::vector<Case> cases{
        {"blanks and a newline around the words", " \t cut the intro \n", MagicAgentTab::local,
         {"cut the intro", "make it faster", "add a title"}},
        {"no-break and ideographic spaces", "\u00a0cut\u3000", MagicAgentTab::local, {"cut", "make it faster", "add a title"}},
        {"a repeat moves to the front with its new tab", "add a title", MagicAgentTab::chatgpt,
         {"add a title", "make it faster"}},
        {"other capitals are another text", "Add a title", MagicAgentTab::local,
         {"Add a title", "make it faster", "add a title"}},
        {"the newest again", "make it faster", MagicAgentTab::claude, {"make it faster", "add a title"}},
        {"blank", " \n\t\u2028", MagicAgentTab::local, {}},
        {"empty", "", MagicAgentTab::local, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto added = MagicHistory::add(c.text, c.tab, history, Date{99});
        // This must come before the dereference below, as a blank request gives an empty optional.
        if (c.expected.empty()) {
            EXPECT_FALSE(added.has_value());
            continue;
        }
        ASSERT_TRUE(added.has_value());
        EXPECT_EQ(texts(*added), c.expected);
        // The entry stores the tab as its raw string, so the enum is converted before comparing.
        EXPECT_EQ(added->front().tab, rawValue(c.tab));
        // A repeat takes the new date as well: "add a title" goes from 5 to 99.
        EXPECT_EQ(added->front().date, Date{99});
    }
}

TEST(MagicHistoryAdd, KeepsTheNewestTwenty) {
    std::vector<Entry> history;
    // Fills the list to its limit, newest first: "request 0" has date 100 and "request 19" has 81.
    for (int i = 0; i < 20; ++i) history.push_back({"request " + std::to_string(i), "local", Date{double(100 - i)}});
    const auto fresh = MagicHistory::add("new one", MagicAgentTab::claude, history, Date{200});
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->size(), 20u);
    EXPECT_EQ(fresh->front().text, "new one");
    EXPECT_EQ(fresh->back().text, "request 18");

    // Repeating the oldest entry moves it, so nothing else drops out and "request 18" becomes the
    // last.
    const auto again = MagicHistory::add("request 19", MagicAgentTab::local, history, Date{200});
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 20u);
    EXPECT_EQ(again->front().text, "request 19");
    EXPECT_EQ(again->back().text, "request 18");
}

TEST(MagicAgentKinds, RawValuesAndTitlesGoBothWays) {
    for (MagicAgentTab tab : {MagicAgentTab::claude, MagicAgentTab::chatgpt, MagicAgentTab::local})
        EXPECT_EQ(tabFromRaw(rawValue(tab)), tab);
    // Raw values are matched with their capitals, so "Claude" names no tab.
    EXPECT_FALSE(tabFromRaw("Claude").has_value());
    EXPECT_EQ(title(MagicAgentTab::chatgpt), "ChatGPT");
    EXPECT_EQ(kindOf(MagicAgentTab::claude), MagicAgentKind::claude);
    // The local tab has no agent kind, hence the optional.
    EXPECT_FALSE(kindOf(MagicAgentTab::local).has_value());
    EXPECT_EQ(title(MagicAgentKind::chatgpt), "ChatGPT");
}

}  // namespace
}  // namespace lumivane
