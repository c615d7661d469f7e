/*
 * Stores settings through Preferences and checks them in memory, in the JSON file and through a
 * second instance reading that file. A set or remove that changes something is saved at once, so
 * many tests make a new Preferences on the same path to see what really reached the disk. The rest
 * covers trouble with the file, which is set aside when damaged and left alone when unreadable,
 * and the two ways the store reports back: a problem handler and observers of changed keys.
 */
#include "platform/prefs/Preferences.h"

#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/FullDisk.h"
#include "platform/TempFolder.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::TempFolder;

using testsupport::contentsOf;
using testsupport::putFile;

// Each test gets its own folder. The file is only named, not created, so a test starts without one
// unless it writes it. The path is built from the folder, which therefore has to be declared
// first.
class PreferencesTest : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path file = folder / "preferences.json";
};

// Which typed getters answer for a stored value.
struct Answers {
    // The flags stand in the order in which expectAnswers asks the getters.
    bool asBool, asInteger, asDouble, asString, asStringList;
};

void expectAnswers(const Preferences& prefs, const std::string& key, Answers expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(prefs.boolValue(key).has_value(), expected.asBool);
    EXPECT_EQ(prefs.integerValue(key).has_value(), expected.asInteger);
    EXPECT_EQ(prefs.doubleValue(key).has_value(), expected.asDouble);
    EXPECT_EQ(prefs.stringValue(key).has_value(), expected.asString);
    EXPECT_EQ(prefs.stringListValue(key).has_value(), expected.asStringList);
    // Whatever its type, a stored value can be had as JSON.
    EXPECT_TRUE(prefs.jsonValue(key).has_value());
}

void fill(Preferences& prefs) {
    prefs.set("snapping", true);
    prefs.set("undoLimit", 250);
    // 2 to the power of 40 doesn't fit 32 bits, so a narrowing anywhere on the way would show.
    prefs.set("bigNumber", std::int64_t{1} << 40);
    // A whole number stored as a double, which has to stay one.
    prefs.set("zoom", 1.0);
    prefs.set("lastExportName", "holiday");  // a string literal must not turn into a bool
    prefs.set("recentProjects", std::vector<std::string>{"/a.lumi", "/b.lumi"});
    // The braces make an object with the key "main" and an array of four numbers, a shape that no
    // typed getter covers.
    prefs.setJson("windowFrames", json{{"main", {10, 20, 800, 600}}});
}

// Checked on the instance that stored the values and on a fresh one reading the file.
void expectFilled(const Preferences& prefs) {
    expectAnswers(prefs, "snapping", {true, false, false, false, false});
    // An integer also answers as a double, but the double below doesn't answer as an integer, even
    // though 1.0 is whole.
    expectAnswers(prefs, "undoLimit", {false, true, true, false, false});
    expectAnswers(prefs, "bigNumber", {false, true, true, false, false});
    expectAnswers(prefs, "zoom", {false, false, true, false, false});
    expectAnswers(prefs, "lastExportName", {false, false, false, true, false});
    expectAnswers(prefs, "recentProjects", {false, false, false, false, true});
    expectAnswers(prefs, "windowFrames", {false, false, false, false, false});

    EXPECT_EQ(prefs.boolValue("snapping"), true);
    EXPECT_EQ(prefs.integerValue("undoLimit"), 250);
    EXPECT_EQ(prefs.doubleValue("undoLimit"), 250.0);
    EXPECT_EQ(prefs.integerValue("bigNumber"), std::int64_t{1} << 40);
    EXPECT_EQ(prefs.doubleValue("zoom"), 1.0);
    EXPECT_EQ(prefs.stringValue("lastExportName"), "holiday");
    EXPECT_EQ(prefs.stringListValue("recentProjects"), (std::vector<std::string>{"/a.lumi", "/b.lumi"}));
    EXPECT_EQ(prefs.jsonValue("windowFrames"), (json{{"main", {10, 20, 800, 600}}}));
    EXPECT_FALSE(prefs.contains("missing"));
    EXPECT_FALSE(prefs.boolValue("missing"));
    EXPECT_FALSE(prefs.lastError());
}

TEST_F(PreferencesTest, ValuesKeepTheirTypesInMemoryAndAcrossInstances) {
    {
        Preferences prefs(file);
        fill(prefs);
        expectFilled(prefs);
    }
    // Nothing is shared with the first instance but the file, so zoom has to be written as 1.0: a
    // plain 1 would come back as an integer.
    Preferences reread(file);
    expectFilled(reread);
}

TEST_F(PreferencesTest, ReplacingAValueWithAnEqualNumberOfAnotherTypeChangesItsType) {
    Preferences prefs(file);
    prefs.set("zoom", 2);
    // The JSON library holds 2 and 2.0 to be equal, so a store that skipped equal values by that
    // comparison alone would keep the integer.
    prefs.set("zoom", 2.0);
    EXPECT_FALSE(prefs.integerValue("zoom"));
    EXPECT_EQ(Preferences(file).doubleValue("zoom"), 2.0);
    EXPECT_FALSE(Preferences(file).integerValue("zoom"));
}

TEST_F(PreferencesTest, ValuesOfTheWrongShapeInTheFileAreNotAnswered) {
    // One element that isn't a string spoils the whole list. The huge number is 2^64 − 1, above
    // the signed maximum of 2^63 − 1, but a double can hold it approximately. The number 1 doesn't
    // pass for true.
    putFile(file, R"({"mixed": ["a", 1], "huge": 18446744073709551615, "flag": 1})");
    Preferences prefs(file);
    EXPECT_FALSE(prefs.stringListValue("mixed"));
    EXPECT_FALSE(prefs.integerValue("huge")) << "doesn't fit a signed 64-bit integer";
    EXPECT_TRUE(prefs.doubleValue("huge"));
    EXPECT_FALSE(prefs.boolValue("flag"));
}

TEST_F(PreferencesTest, EveryChangeIsWrittenThroughAsSortedPrettyJson) {
    Preferences prefs(file);
    EXPECT_FALSE(fs::exists(file)) << "reading a missing file creates nothing";
    EXPECT_FALSE(prefs.contains("b"));

    prefs.set("b", 2);
    prefs.set("a", "one");
    // The keys are set as b, then a, and come out sorted, indented by four spaces and with a
    // newline at the end.
    EXPECT_EQ(contentsOf(file), "{\n    \"a\": \"one\",\n    \"b\": 2\n}\n");

    prefs.remove("a");
    EXPECT_FALSE(prefs.contains("a"));
    EXPECT_EQ(json::parse(contentsOf(file)), (json{{"b", 2}}));
    // Saving leaves no temporary file beside the real one.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"preferences.json"});
}

TEST_F(PreferencesTest, MissingFoldersAreMadeOnTheFirstSave) {
    // Neither of the two folders exists yet, so the save has to make both.
    const auto nested = folder / "config" / "Lumivane" / "preferences.json";
    Preferences prefs(nested);
    prefs.set("snapping", false);
    EXPECT_FALSE(prefs.lastError());
    EXPECT_EQ(Preferences(nested).boolValue("snapping"), false);
}

TEST_F(PreferencesTest, ADamagedFileIsSetAsideAndTheStoreStartsEmpty) {
    // Text nested past the shared depth limit counts as damaged, as malformed text does.
    const std::string deep = "{\"snapping\": false, \"deep\": " + std::string(100000, '[') + std::string(100000, ']') + "}";
    // Besides the cut-off and the too deeply nested text, an array counts as damaged although it
    // is valid JSON, because the top level must be an object, and so does an empty file.
    for (const std::string& damaged : {std::string("{\"snapping\": tru"), std::string("[1, 2, 3]"), std::string(), deep}) {
        SCOPED_TRACE(damaged.substr(0, 40));
        // A folder for each case, or the files set aside by earlier cases would upset the count of
        // two below.
        TempFolder here;
        const auto path = here / "preferences.json";
        putFile(path, damaged);

        Preferences prefs(path);
        // Nothing is salvaged from the damaged text, though two of the cases do name this key.
        EXPECT_FALSE(prefs.contains("snapping"));
        prefs.set("snapping", true);

        const auto names = here.entries();
        // The new file and the old one under its new name.
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "preferences.json");
        EXPECT_EQ(names[1].rfind("preferences.json.corrupt-", 0), 0u) << names[1];
        // Something has to follow the prefix, as the bare prefix would be the same name for each
        // damaged file.
        EXPECT_GT(names[1].size(), std::string("preferences.json.corrupt-").size());
        EXPECT_EQ(contentsOf(here / names[1]), damaged) << "the damaged file is kept as it was";
        EXPECT_EQ(Preferences(path).boolValue("snapping"), true);
    }
}

TEST_F(PreferencesTest, AFailedSaveKeepsTheValueAndReportsIt) {
    putFile(folder / "blocker", "a file where a folder should be");
    // A regular file stands where the parent folder should be, so the folder can't be made and the
    // save must fail.
    const auto unwritable = folder / "blocker" / "preferences.json";
    Preferences prefs(unwritable);

    prefs.set("snapping", true);
    // The setting still holds for the running program; the failure shows only in lastError().
    EXPECT_EQ(prefs.boolValue("snapping"), true);
    ASSERT_TRUE(prefs.lastError());
    EXPECT_NE(prefs.lastError()->message.find(unwritable.string()), std::string::npos) << prefs.lastError()->message;
}

TEST_F(PreferencesTest, AnUnreadableFileIsNeverOverwritten) {
    // Exists but can't be read; a save would rename a new file over it.
    ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    Preferences prefs(file);
    // Nobody opens the other end of the pipe, so the store must not wait for it, and the test
    // would hang if it did.
    prefs.set("snapping", true);
    EXPECT_EQ(prefs.boolValue("snapping"), true);
    EXPECT_TRUE(prefs.lastError());
    EXPECT_TRUE(fs::is_fifo(file));
    // An unreadable file isn't treated as a damaged one: it is neither renamed nor replaced.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"preferences.json"});
}

TEST_F(PreferencesTest, TheFileIsReadableByItsOwnerOnly) {
    putFile(file, "{\"recentDocuments\": [\"/home/me/Secret.lumi\"]}");
    ::chmod(file.c_str(), 0644);
    Preferences prefs(file);
    prefs.set("snapping", true);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The file began as 0644, so a save must narrow the mode and not carry it over. The mask 07777
    // takes in the set-id and sticky bits too.
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    TempFolder fresh;
    // A file made for the first time gets the same mode.
    Preferences(fresh / "preferences.json").set("snapping", true);
    ASSERT_EQ(::stat((fresh / "preferences.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// Puts the text inside that many pairs of brackets: nested(2, "1") is [[1]]. The depth must not be
// negative, as the cast would turn it into an enormous length.
std::string nested(int depth, const std::string& inner) {
    return std::string(static_cast<std::size_t>(depth), '[') + inner + std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(PreferencesTest, ValuesReadFromTheFileAreWrittenBackAsTheyWereRead) {
    // A value of a key the program doesn't know, nested deep and laid out in its own way.
    const std::string deep = nested(400, "1, \"a]\\\"[\"");
    const std::string odd = "{ \"x\" :[1,2],\n  \"y\": {}}";
    // Reading 2.50 as a number and writing it again would give 2.5, so the spelling shows whether
    // the original text was kept.
    putFile(file, "{\"unknown\": " + deep + ",\n \"odd\": " + odd + ", \"zoom\": 2.50}");
    Preferences prefs(file);
    prefs.set("snapping", true);
    // The keys are sorted and laid out anew around the values, while each untouched value keeps
    // its own text, down to the line break inside "odd".
    EXPECT_EQ(contentsOf(file), "{\n    \"odd\": " + odd + ",\n    \"snapping\": true,\n    \"unknown\": " + deep +
                                    ",\n    \"zoom\": 2.50\n}\n");
    EXPECT_EQ(json::parse(contentsOf(file))["unknown"], json::parse(deep));

    // A value the program changes is written as it writes its own.
    prefs.setJson("odd", json{{"x", {1}}});
    // Once changed, the value loses its old layout and is indented like the rest.
    EXPECT_NE(contentsOf(file).find("\"odd\": {\n        \"x\": [\n            1\n        ]\n    },"), std::string::npos)
        << contentsOf(file);
    // Changing one value leaves the kept text of the others intact, also on this second save.
    EXPECT_EQ(Preferences(file).jsonValue("unknown"), json::parse(deep));
}

TEST_F(PreferencesTest, AFileNestedTooDeeplyIsDamaged) {
    // One depth just over the limit and one far over it, where a reader calling itself for each
    // level could run out of stack.
    for (const int depth : {Preferences::maximumNesting + 1, 20000}) {
        SCOPED_TRACE(depth);
        TempFolder here;
        const auto path = here / "preferences.json";
        const std::string damaged = "{\"x\": " + nested(depth, "") + "}";
        putFile(path, damaged);
        Preferences prefs(path);
        std::vector<std::string> told;
        // Set before the first read this time, so the handler hears of the damage as it is found.
        prefs.setProblemHandler([&](const Error& error) { told.push_back(error.message); });
        EXPECT_FALSE(prefs.contains("x"));
        prefs.set("snapping", true);
        // The save that follows adds no second report.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].find("was damaged"), std::string::npos) << told[0];
        const auto names = here.entries();
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(contentsOf(here / names[1]), damaged);
        // The new file holds just the one setting and nothing of the damaged text.
        EXPECT_LT(contentsOf(path).size(), 100u);
    }
    // Brackets inside strings are text, not nesting.
    putFile(file, "{\"x\": \"" + std::string(2000, '[') + "\"}");
    EXPECT_EQ(Preferences(file).stringValue("x"), std::string(2000, '['));
}

TEST_F(PreferencesTest, ProblemsAreToldOnceEachEvenBeforeAnyoneListens) {
    putFile(file, "{\"snapping\": tru");
    Preferences prefs(file);
    EXPECT_FALSE(prefs.contains("snapping"));  // read now: the damaged file goes aside
    std::vector<std::string> told;
    prefs.setProblemHandler([&](const Error& error) { told.push_back(error.message); });
    ASSERT_EQ(told.size(), 1u) << "noted before the handler came, told when it came";
    EXPECT_NE(told[0].find("was damaged; it was kept as"), std::string::npos) << told[0];
    {
        // Saves to this file fail as on a full disk until the end of the block.
        testsupport::FullDisk full(file);
        prefs.set("a", 1);
        prefs.set("b", 2);
        prefs.set("c", 3);
    }
    ASSERT_EQ(told.size(), 2u) << "three failed saves, told once";
    EXPECT_EQ(told[1], "Settings couldn't be saved. Couldn't write \u201C" + file.string() +
                           "\u201D: No space left on device.");
    EXPECT_TRUE(prefs.lastError());
    // A save writes the whole store and not just the changed key, so the values from the failed
    // saves reach the disk with this one.
    prefs.set("d", 4);  // saved, with what the failed ones kept
    EXPECT_FALSE(prefs.lastError());
    EXPECT_EQ(Preferences(file).integerValue("b"), 2);
    {
        testsupport::FullDisk full(file);
        prefs.set("e", 5);
    }
    // The successful save in between is what allows the next failure to be told.
    EXPECT_EQ(told.size(), 3u) << "a new failure after a success is told again";
}


TEST_F(PreferencesTest, ObserversHearChangesUntilTheyStop) {
    Preferences prefs(file);
    // Set before anyone observes, so that setting it again below is a repeat and not a first
    // value.
    prefs.set("kept", "same");
    std::vector<std::string> heard;
    // Declared ahead of the first observer, which refers to it before the second one has its
    // token. Until then it is empty, hence the check in the callback.
    std::optional<Preferences::ObserverToken> listener;
    // The first observer is called first; on "quiet" it stops the second before that one's turn.
    prefs.observe([&](const std::string& key) {
        if (key == "quiet" && listener) prefs.stopObserving(*listener);
    });
    listener = prefs.observe([&](const std::string& key) { heard.push_back(key); });

    prefs.set("mediaLayout", "list");
    prefs.set("mediaLayout", "list");    // the same value: nothing to tell
    prefs.set("kept", "same");
    prefs.set("number", 1);
    prefs.set("number", 1.0);            // a number of another type is another value
    prefs.remove("mediaLayout");
    prefs.remove("mediaLayout");         // nothing left to remove
    // Four real changes: "list" stored, 1 stored, 1 replaced by 1.0, and the layout removed. The
    // repeated values and the second removal are silent.
    EXPECT_EQ(heard, (std::vector<std::string>{"mediaLayout", "number", "number", "mediaLayout"}));

    // The second observer is stopped while this very change is being told, so the list of
    // observers changes in the middle of the round.
    prefs.set("quiet", true);
    prefs.set("after", true);
    EXPECT_EQ(heard.size(), 4u) << "a stopped observer is not called, not even for the change that stopped it";
}

}  // namespace
}  // namespace lumivane
