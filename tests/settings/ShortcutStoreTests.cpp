#include <QSignalSpy>

#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "settings/ShortcutStore.h"

namespace lumivane {
namespace {

using A = ShortcutAction;

KeyCombo plain(std::string key) { return {std::move(key)}; }
KeyCombo ctrl(std::string key) { return {std::move(key), true}; }
KeyCombo shift(std::string key) { return {std::move(key), false, true}; }

class ShortcutStoreTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
    std::filesystem::path file = folder / "settings.json";
    Preferences preferences{file};

    // A store made afresh over what is saved now, as at the next start.
    std::unique_ptr<ShortcutStore> reloaded() {
        auto prefs = std::make_unique<Preferences>(file);
        stores.push_back(std::move(prefs));
        return std::make_unique<ShortcutStore>(*stores.back());
    }
    std::optional<nlohmann::json> stored() {
        Preferences fresh(file);
        return fresh.jsonValue("shortcuts");
    }

private:
    std::vector<std::unique_ptr<Preferences>> stores;
};

TEST_F(ShortcutStoreTest, TableHasFortyFourActionsInOrderWithDistinctDefaults) {
    std::set<std::string> raws;
    std::vector<KeyCombo> seen;
    for (const A action : allShortcutActions()) {
        EXPECT_EQ(shortcutActionFromRaw(rawValue(action)), action) << rawValue(action);
        raws.insert(std::string(rawValue(action)));
        for (const auto& combo : defaultCombos(action)) {
            EXPECT_EQ(std::find(seen.begin(), seen.end(), combo), seen.end()) << combo.displayText().toStdString();
            seen.push_back(combo);
        }
    }
    EXPECT_EQ(raws.size(), 44u);
    EXPECT_EQ(rawValue(A::new_), "new");
    EXPECT_EQ(rawValue(A::export_), "export");
    EXPECT_EQ(rawValue(A::delete_), "delete");
    EXPECT_EQ(title(A::open), QString::fromUtf8("Open\u2026"));
    EXPECT_EQ(title(A::playPause), "Play / Pause");
    EXPECT_EQ(group(A::playPause), ShortcutGroup::playback);
    EXPECT_EQ(group(A::cutTool), ShortcutGroup::tools);
    EXPECT_EQ(title(ShortcutGroup::mark), "Mark");
    EXPECT_EQ(shortcutGroupFromRaw("View"), ShortcutGroup::view);
    EXPECT_EQ(shortcutGroupFromRaw("view"), std::nullopt);
    EXPECT_EQ(shortcutActionFromRaw("nothing"), std::nullopt);
    EXPECT_EQ(defaultCombos(A::zoomIn), (std::vector<KeyCombo>{ctrl("="), plain("="), shift("+")}));
}

TEST_F(ShortcutStoreTest, FreshStoreUsesDefaults) {
    ShortcutStore store(preferences);
    EXPECT_EQ(store.action(ctrl("k")), A::split);
    EXPECT_EQ(store.action(plain("x")), std::nullopt);
    EXPECT_EQ(store.action(shift("x")), A::clearInOut);
    EXPECT_EQ(store.action(shift("left")), A::previousEdit);
    EXPECT_EQ(store.recording(), std::nullopt);
    EXPECT_TRUE(store.changed().empty());
}

TEST_F(ShortcutStoreTest, AssignStripsTheComboFromOthersAndReturnsTheLoser) {
    ShortcutStore store(preferences);
    QSignalSpy changed(&store, &ShortcutStore::changedChanged);

    EXPECT_EQ(store.assign(ctrl("k"), A::addText), A::split);
    EXPECT_TRUE(store.isChanged(A::split));
    EXPECT_TRUE(store.combos(A::split).empty());
    EXPECT_EQ(store.combos(A::addText), std::vector<KeyCombo>{ctrl("k")});
    EXPECT_EQ(store.action(ctrl("k")), A::addText);
    EXPECT_EQ(store.action(ctrl("t")), std::nullopt);  // the target's own defaults are dropped
    EXPECT_EQ(changed.count(), 1);

    // The loser keeps its other combos, stored explicitly.
    EXPECT_EQ(store.assign(plain("v"), A::cutTool), A::selectTool);
    EXPECT_EQ(store.combos(A::selectTool), std::vector<KeyCombo>{plain("a")});
    EXPECT_EQ((*stored())["selectTool"], nlohmann::json::parse(
                                             R"([{"key":"a","command":false,"shift":false,"option":false,"control":false}])"));

    // A combo nobody holds: no loser, and the target still keeps only it.
    EXPECT_EQ(store.assign(plain("x"), A::zoomToFit), std::nullopt);
    EXPECT_EQ(store.combos(A::zoomToFit), std::vector<KeyCombo>{plain("x")});
}

TEST_F(ShortcutStoreTest, AssignTakesTheComboFromEveryHolderAndReturnsTheLast) {
    ShortcutStore store(preferences);
    store.setCombos(A::new_, {plain("j")});
    store.setCombos(A::skimming, {plain("k"), plain("j")});
    EXPECT_EQ(store.assign(plain("j"), A::open), A::skimming);
    EXPECT_TRUE(store.combos(A::new_).empty());
    EXPECT_EQ(store.combos(A::skimming), std::vector<KeyCombo>{plain("k")});
}

TEST_F(ShortcutStoreTest, StoredFormSurvivesReloadAndRestoreDefaultsRemovesTheKey) {
    {
        ShortcutStore store(preferences);
        store.setCombos(A::snapping, {});
        store.assign(shift("l"), A::loop);
    }
    EXPECT_EQ(*stored(), nlohmann::json::parse(R"({"snapping": [], "loop": [{"key": "l", "command": false,
        "shift": true, "option": false, "control": false}]})"));

    auto store = reloaded();
    EXPECT_TRUE(store->isChanged(A::snapping));
    EXPECT_TRUE(store->combos(A::snapping).empty());  // an empty entry survives
    EXPECT_EQ(store->action(plain("s")), std::nullopt);
    EXPECT_EQ(store->keyboardShortcut(A::snapping), std::nullopt);
    EXPECT_EQ(store->action(shift("l")), A::loop);

    store->resetAction(A::snapping);
    EXPECT_EQ(store->action(plain("s")), A::snapping);

    store->restoreDefaults();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(Preferences(file).contains("shortcuts"));
    EXPECT_EQ(store->action(plain("l")), A::loop);
}

TEST_F(ShortcutStoreTest, UnreadableMembersAreDroppedAloneWithOneWarning) {
    preferences.setJson("shortcuts", nlohmann::json::parse(R"({
        "loop": [{"key": "l", "command": false, "shift": true, "option": false}],
        "snapping": [],
        "nothing": [],
        "split": "command+k",
        "skimming": [{"key": "j", "command": false, "shift": false, "option": false, "control": false}]})"));
    testing::internal::CaptureStderr();
    ShortcutStore store(preferences);
    const std::string warning = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(store.isChanged(A::loop));  // the combo lacking "control" loses its member only
    EXPECT_FALSE(store.isChanged(A::split));
    EXPECT_EQ(store.combos(A::loop), defaultCombos(A::loop));
    EXPECT_TRUE(store.combos(A::snapping).empty());
    EXPECT_EQ(store.action(plain("j")), A::skimming);
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    for (const char* name : {"loop", "nothing", "split"}) EXPECT_NE(warning.find(name), std::string::npos) << name;

    // Reading wrote nothing; the next save drops what could not be read.
    EXPECT_TRUE(stored()->contains("nothing"));
    store.setCombos(A::undo, {ctrl("u")});
    EXPECT_EQ(stored()->size(), 3u);
    EXPECT_FALSE(stored()->contains("loop"));
}

TEST_F(ShortcutStoreTest, AStoredValueThatIsNoObjectIsIgnored) {
    preferences.set("shortcuts", "broken");
    testing::internal::CaptureStderr();
    ShortcutStore store(preferences);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_TRUE(store.changed().empty());
    EXPECT_EQ(Preferences(file).stringValue("shortcuts"), "broken");
}

TEST_F(ShortcutStoreTest, MenuEquivalentsUseTheFirstComboOnly) {
    ShortcutStore store(preferences);
    const auto menuKey = [&](A action) {
        const auto sequence = store.keyboardShortcut(action);
        return sequence ? sequence->toString(QKeySequence::PortableText).toStdString() : std::string("none");
    };
    EXPECT_EQ(menuKey(A::playPause), "none");
    EXPECT_EQ(menuKey(A::stepBack), "none");
    EXPECT_EQ(menuKey(A::delete_), "none");
    EXPECT_EQ(menuKey(A::zoomIn), "Ctrl+=");
    EXPECT_EQ(menuKey(A::revealInMedia), "Shift+F");
    EXPECT_EQ(menuKey(A::loop), "L");
    EXPECT_EQ(menuKey(A::saveAs), "Ctrl+Shift+S");
    EXPECT_EQ(menuKey(A::copyGrade), "Ctrl+Alt+C");

    store.setCombos(A::rippleDelete, {KeyCombo{"delete", false, false, true}});
    EXPECT_EQ(menuKey(A::rippleDelete), "Alt+Backspace");  // a named key with Alt is a menu key
    store.setCombos(A::addMarker, {});
    EXPECT_EQ(menuKey(A::addMarker), "none");
}

TEST_F(ShortcutStoreTest, PlainMenuKeysSkipPlaybackAndToolsAndLaterCombos) {
    ShortcutStore store(preferences);
    EXPECT_TRUE(store.isPlainMenuKey(plain("m")));
    EXPECT_TRUE(store.isPlainMenuKey(shift("f")));
    EXPECT_FALSE(store.isPlainMenuKey(plain("space")));  // Play / Pause is a Playback action
    EXPECT_FALSE(store.isPlainMenuKey(plain("v")));      // Select Tool is a Tools action
    EXPECT_FALSE(store.isPlainMenuKey(ctrl("m")));
    EXPECT_FALSE(store.isPlainMenuKey(plain("=")));      // Zoom In's first combo has Ctrl
    EXPECT_FALSE(store.isPlainMenuKey(plain("forwardDelete")));  // Delete's second combo

    store.setCombos(A::undo, {plain("u")});
    EXPECT_TRUE(store.isPlainMenuKey(plain("u")));
}

TEST_F(ShortcutStoreTest, RecordingIsPublishedAndNeverStored) {
    ShortcutStore store(preferences);
    QSignalSpy recording(&store, &ShortcutStore::recordingChanged);
    store.setRecording(A::split);
    EXPECT_EQ(store.recording(), A::split);
    store.setRecording(std::nullopt);
    EXPECT_EQ(recording.count(), 2);
    EXPECT_FALSE(Preferences(file).contains("shortcuts"));
}

}  // namespace
}  // namespace lumivane
