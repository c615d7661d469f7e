// The HISTORY group: its steps on a self-test editor, and each check against the histories it must refuse.
#include <gtest/gtest.h>

#include <cmath>

#include "editor/EditorModel.h"
#include "model/MagicAgentKinds.h"
#include "selfcheck/groups/HistoryGroup.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {
namespace {

using Entries = std::vector<MagicHistory::Entry>;

// Every entry gets the same Date{1}, so two lists built here can differ only in their texts, tabs,
// length and order.
Entries entries(const std::vector<std::pair<std::string, std::string>>& textsAndTabs) {
    Entries list;
    for (const auto& [text, tab] : textsAndTabs) list.push_back({text, tab, Date{1}});
    return list;
}

// Counts down, so the list runs newest first: prompts(24, 20) goes from "prompt 24" to "prompt 5",
// and prompts(20, 20) ends at "prompt 1".
Entries prompts(int newest, int count) {
    Entries list;
    for (int n = newest; n > newest - count; --n) list.push_back({"prompt " + std::to_string(n), "local", Date{1}});
    return list;
}

Project withHistory(const Entries& history) {
    Project project;
    project.magicHistory = SharedList<MagicHistory::Entry>(history);
    return project;
}

TEST(HistoryGroup, PassesOnASelfTestEditorAndLeavesItsHistoryCapped) {
    const auto a = makeSelfTestEditor();
    // The measuring works on this very editor and leaves its traces there. The expectations on the
    // editor below depend on it having run first.
    const HistoryMeasurements m = measureHistory(*a);
    EXPECT_EQ(historyLine(m), "HISTORY OK order=true file=true opensOld=true capped=true");
    EXPECT_TRUE(historyPasses(m));

    // The newest twenty, "prompt 24" down to "prompt 5"; the undo took back the width alone.
    EXPECT_EQ(historyTexts(a->magicHistoryEntries()), historyTexts(prompts(24, 20)));
    EXPECT_EQ(a->project().width, Project{}.width);
    // Nothing else may be left to undo, and the redo must bring back the width without touching
    // the twenty entries. Together these show that the history stays out of undo and redo.
    EXPECT_FALSE(a->history().canUndo());
    a->redo();
    EXPECT_EQ(a->project().width, 1280);
    EXPECT_EQ(historyTexts(a->magicHistoryEntries()), historyTexts(prompts(24, 20)));
}

TEST(HistoryGroup, OrderAndCappedRefuseEveryOtherHistory) {
    struct Case {
        const char* name;
        Entries history;
        bool order;
        bool capped;
    };
    // The twenty right entries with the next older one behind them, so the length alone is wrong.
    Entries twentyOne = prompts(24, 20);
    twentyOne.push_back({"prompt 4", "local", Date{1}});
    // Each history goes through both checks, and none passes both: order wants the two recorded
    // entries, capped wants exactly prompts 24 to 5. "older tab kept" differs from the accepted
    // history in one tab, so tabs count as well as texts. "oldest kept instead" has twenty entries
    // but starts at "prompt 20", so the right length is not enough.
    const Case cases[] = {
        {"as recorded", entries({{"make a quick cut", "claude"}, {"slow-mo moment", "chatgpt"}}), true, false},
        {"older tab kept", entries({{"make a quick cut", "local"}, {"slow-mo moment", "chatgpt"}}), false, false},
        {"repeat added",
         entries({{"make a quick cut", "claude"}, {"slow-mo moment", "chatgpt"}, {"make a quick cut", "local"}}),
         false, false},
        {"untrimmed", entries({{" make a quick cut ", "claude"}, {"slow-mo moment", "chatgpt"}}), false, false},
        {"oldest first", entries({{"slow-mo moment", "claude"}, {"make a quick cut", "claude"}}), false, false},
        {"empty", {}, false, false},
        {"twenty newest", prompts(24, 20), false, true},
        {"twenty-one", twentyOne, false, false},
        {"nineteen", prompts(24, 19), false, false},
        {"oldest kept instead", prompts(20, 20), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(historyInOrder(c.history), c.order) << c.name;
        EXPECT_EQ(historyCapped(c.history), c.capped) << c.name;
    }
}

TEST(HistoryGroup, TheFileKeepsTheHistoryAndAnOldOneOpensWithout) {
    const Entries recorded = entries({{"make a quick cut", "claude"}, {"slow-mo moment", "chatgpt"}});
    const Project project = withHistory(recorded);

    // A new project's text has no history key; one with a history carries it and reads it back in order.
    const auto oldText = encodeProjectOrNil(Project{});
    ASSERT_TRUE(oldText);
    // The search runs over the raw text, so a key written with a null value would fail it too.
    EXPECT_EQ(oldText->find("\"magicHistory\""), std::string::npos);
    // A failed encoding would pass no text on, and decoding no text gives no project. The one
    // assertion below therefore covers both steps.
    const auto read = decodeProjectOrNil(encodeProjectOrNil(project));
    ASSERT_TRUE(read && read->magicHistory);
    EXPECT_EQ(historyTexts(read->magicHistory->values()), historyTexts(recorded));

    EXPECT_TRUE(historyKeptInFile(project, recorded));
    EXPECT_FALSE(historyKeptInFile(Project{}, {}));  // no history in the file
    // The same two entries the other way round: the order in the file counts.
    EXPECT_FALSE(historyKeptInFile(project, entries({{"slow-mo moment", "chatgpt"}, {"make a quick cut", "claude"}})));
    Project unwritable = project;
    // With NaN as its fps the project can't be written. Both file checks must then answer false,
    // even opensWithoutHistory, for which a missing text could be mistaken for a text without
    // history.
    unwritable.fps = std::nan("");
    EXPECT_FALSE(encodeProjectOrNil(unwritable));
    EXPECT_FALSE(historyKeptInFile(unwritable, recorded));

    // Two things must hold: the project's text carries no history, and the list given is empty.
    // The next two lines break one of them each.
    EXPECT_TRUE(opensWithoutHistory(Project{}, {}));
    EXPECT_FALSE(opensWithoutHistory(project, {}));
    EXPECT_FALSE(opensWithoutHistory(Project{}, recorded));
    EXPECT_FALSE(opensWithoutHistory(unwritable, {}));

    // No text, JSON that lacks nearly everything, and text that is no JSON at all: each gives no
    // project.
    EXPECT_FALSE(decodeProjectOrNil(std::nullopt));
    EXPECT_FALSE(decodeProjectOrNil(std::string("{\"version\": 1}")));
    EXPECT_FALSE(decodeProjectOrNil(std::string("not a project")));
}

TEST(HistoryGroup, FailLineNamesEveryValue) {
    // The braces fill the fields in the order the line prints them, so the single false in third
    // place must come out as opensOld.
    EXPECT_EQ(historyLine({true, true, false, true}), "HISTORY FAIL order=true file=true opensOld=false capped=true");
    EXPECT_EQ(historyLine({false, false, false, false}),
              "HISTORY FAIL order=false file=false opensOld=false capped=false");
    EXPECT_FALSE(historyPasses({true, true, true, false}));
    EXPECT_FALSE(historyPasses({false, true, true, true}));
}

}  // namespace
}  // namespace lumivane
