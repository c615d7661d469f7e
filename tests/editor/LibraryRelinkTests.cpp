// Missing media: the alert, and relinking files and followed folders.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/LibraryTestSupport.h"
#include "platform/files/FileBookmark.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;
class LibraryRelinkTest : public LibraryTest {
protected:
    // Answers the missing-media alert with "Locate…" and its panel with answer, then waits until
    // nothing is missing and no task runs.
    void locateFromTheAlert(EditorModel& editor, const std::filesystem::path& answer) {
        dialogs->responses = {LumivaneAlert::firstButtonReturn};
        dialogs->locateAnswers = {answer};
        editor.showMissingMediaAlert();
        ASSERT_TRUE(runUntil([&] { return editor.missingAssets().empty() && editor.tasks().running() == 0; }, 60000));
    }
};

// Moves a file or folder so that nothing on disk links the new place to the old one (a copy to another
// disk, then the original removed): bookmarks do not find it.
void moveAway(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy(from, to, fs::copy_options::recursive);
    fs::remove_all(from);
}

TEST_F(LibraryRelinkTest, LocatingOneMovedFileFindsItsNeighboursAndEmptiesTheHistory) {
    auto editor = makeLibraryEditor();
    place("one.mp4", home / "Old/a_main.mp4");
    place("tone.wav", home / "Old/b_tone.wav");
    import(*editor, {home / "Old/a_main.mp4", home / "Old/b_tone.wav"}, false);
    const MediaAsset main = *assetNamed(*editor, "a_main");
    addClipOf(*editor, main, 1);
    moveAway(home / "Old", home / "Far/Away/New");
    ASSERT_EQ(editor->missingAssets().size(), 2u);

    // A pending gesture becomes its own step before the relink, then goes with the rest of the history.
    editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB = -6; });
    dialogs->responses = {LumivaneAlert::firstButtonReturn};
    dialogs->locateAnswers = {home / "Far/Away/New/a_main.mp4"};
    editor->showMissingMediaAlert();
    ASSERT_TRUE(runUntil([&] { return editor->missingAssets().empty(); }, 60000));
    runUntil([&] { return editor->tasks().running() == 0; });

    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "2 media files are missing");
    EXPECT_EQ(dialogs->alerts[0].informativeText,
              "a_main.mp4\nb_tone.wav\n\nLocate one and any others in the same folder are found too.");
    ASSERT_EQ(dialogs->locatePanels.size(), 1u);
    EXPECT_EQ(dialogs->locatePanels[0].message, "Locate \u201Ca_main.mp4\u201D");
    EXPECT_EQ(dialogs->locatePanels[0].prompt, "Locate");
    EXPECT_EQ(dialogs->locatePanels[0].presetName, "a_main.mp4");
    EXPECT_FALSE(dialogs->locatePanels[0].folders);
    EXPECT_EQ(dialogs->locatePanels[0].directory, home.path().string()) << "Old went away whole";

    EXPECT_EQ(assetNamed(*editor, "a_main")->id, main.id);
    EXPECT_EQ(assetNamed(*editor, "a_main")->path, (home / "Far/Away/New/a_main.mp4").string());
    EXPECT_EQ(assetNamed(*editor, "b_tone")->path, (home / "Far/Away/New/b_tone.wav").string());
    EXPECT_EQ(FileBookmark::read(*assetNamed(*editor, "b_tone")->bookmark)->lastPath,
              (home / "Far/Away/New/b_tone.wav").string());
    EXPECT_EQ(editor->project().clips[0].gainDB, -6);
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
    EXPECT_TRUE(editor->isDirty());
}

TEST_F(LibraryRelinkTest, TheSweepTakesOnlyFreeFilesOfTheLocatedFilesOwnFolder) {
    // Two cards number their files alike; cardB's files are 2 s long, cardA's 1 s.
    auto editor = makeLibraryEditor();
    const fs::path cards = home / "cards";
    std::vector<fs::path> files;
    for (const char* name : {"C0001", "C0002", "C0004", "C0005"})
        files.push_back(place("one.mp4", cards / "cardA" / (std::string(name) + ".mp4")));
    for (const char* name : {"C0001", "C0003"}) files.push_back(place("two.mp4", cards / "cardB" / (std::string(name) + ".mp4")));
    import(*editor, files, false);
    auto idOf = [&](const fs::path& path) {
        const MediaAsset* a = editor->project().assets.find([&](const MediaAsset& x) { return x.path == path.string(); });
        return a ? a->id : Uuid{};
    };
    // Second items of cardA's C0001 (the file being located) and C0005, made before the cards moved.
    std::map<std::string, Uuid> ids;
    for (const char* file : {"cardA/C0001", "cardA/C0002", "cardA/C0004", "cardA/C0005", "cardB/C0001", "cardB/C0003"})
        ids[file] = idOf(cards / (std::string(file) + ".mp4"));
    Project twins = editor->project();
    for (const char* file : {"cardA/C0001", "cardA/C0005"}) {
        MediaAsset twin = *twins.assets.find([&](const MediaAsset& a) { return a.id == ids[file]; });
        twin.id = Uuid::random();
        twins.assets.push_back(twin);
        ids[std::string(file) + " twin"] = twin.id;
    }
    editor->setProject(twins);

    moveAway(cards / "cardA", home / "Drive/cardA");
    moveAway(cards / "cardB", home / "Unplugged/cardB");
    // Beside the located file: a file of cardB's C0003's name, and cardA's C0004 already used by an
    // asset of its own.
    place("one.mp4", home / "Drive/cardA/C0003.mp4");
    const MediaAsset used = import(*editor, {home / "Drive/cardA/C0004.mp4"}, false).at(0);
    ASSERT_EQ(editor->missingAssets().size(), 8u);

    EXPECT_TRUE(run(*editor, editor->relinkAsset(ids["cardA/C0001"], home / "Drive/cardA/C0001.mp4")));
    const struct {
        const char* asset;
        const char* why;
        std::string path;  // where it points afterwards
    } cases[] = {
        {"cardA/C0002", "a true neighbour", (home / "Drive/cardA/C0002.mp4").string()},
        {"cardB/C0001", "another card's file of the located file's name", (cards / "cardB/C0001.mp4").string()},
        {"cardB/C0003", "another card's file of a free file's name", (cards / "cardB/C0003.mp4").string()},
        {"cardA/C0004", "a file another asset uses", (cards / "cardA/C0004.mp4").string()},
        {"cardA/C0005", "the first of two items of one file", (home / "Drive/cardA/C0005.mp4").string()},
        {"cardA/C0005 twin", "the second of them, which the sweep never splits off", (home / "Drive/cardA/C0005.mp4").string()},
        {"cardA/C0001 twin", "a second item of the located file", (home / "Drive/cardA/C0001.mp4").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.asset) + ": " + c.why);
        const MediaAsset* asset = editor->project().assets.find([&](const MediaAsset& a) { return a.id == ids[c.asset]; });
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->path, c.path);
        // cardB's files keep their own length: nothing of cardA's 1 s was read for them.
        EXPECT_NEAR(asset->contentLength(), std::string(c.asset).starts_with("cardB") ? 2 : 1, 0.2);
    }
    EXPECT_EQ(editor->missingAssets().size(), 3u);
    EXPECT_EQ(editor->project().assets.find([&](const MediaAsset& a) { return a.id == used.id; })->path,
              (home / "Drive/cardA/C0004.mp4").string());
}

TEST_F(LibraryRelinkTest, ItemsOfOneFileAreOneMissingFileAndAreLocatedTogether) {
    // Two cards with a C0001 each; cardA's has two items (the second located at the first's file on
    // purpose). cardA's CLIP folder is then moved off the card.
    auto editor = makeLibraryEditor();
    const fs::path cardA = home / "cards/cardA", cardB = home / "cards/cardB";
    place("one.mp4", cardA / "CLIP/C0001.mp4");
    place("two.mp4", cardB / "CLIP/C0001.mp4");
    import(*editor, {cardA / "CLIP/C0001.mp4", cardB / "CLIP/C0001.mp4"}, false);
    Project twins = editor->project();
    MediaAsset twin = twins.assets[0];
    twin.id = Uuid::random();
    twins.assets.push_back(twin);
    editor->setProject(twins);
    moveAway(cardA / "CLIP", home / "Drive/CLIP");
    ASSERT_EQ(editor->missingAssets().size(), 2u);

    locateFromTheAlert(*editor, home / "Drive/CLIP/C0001.mp4");

    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "1 media file is missing");
    EXPECT_EQ(dialogs->alerts[0].informativeText, "C0001.mp4\n\nLocate one and any others in the same folder are found too.");
    // One panel, opened on cardA (what is left of the lost path), not on cardB or the working folder.
    ASSERT_EQ(dialogs->locatePanels.size(), 1u);
    EXPECT_EQ(dialogs->locatePanels[0].directory, cardA.string());
    const std::string located = (home / "Drive/CLIP/C0001.mp4").string();
    ASSERT_EQ(editor->project().assets.size(), 3u);
    EXPECT_EQ(editor->project().assets[0].path, located);
    EXPECT_EQ(editor->project().assets[2].id, twin.id);
    EXPECT_EQ(editor->project().assets[2].path, located);
    EXPECT_EQ(editor->project().assets[1].path, (cardB / "CLIP/C0001.mp4").string());
}

TEST_F(LibraryRelinkTest, ALocatedFileGoesToTheItemsOfItsOldFileAlone) {
    // a.mp4 (two items) and b.mp4 leave Old; the person locates a.mp4 at New/b.mp4. a's second item
    // goes with it; b keeps waiting, for New/b.mp4 is a's now.
    auto editor = makeLibraryEditor();
    place("one.mp4", home / "Old/a.mp4");
    place("two.mp4", home / "Old/b.mp4");
    import(*editor, {home / "Old/a.mp4", home / "Old/b.mp4"}, false);
    Project twins = editor->project();
    MediaAsset twin = *assetNamed(*editor, "a");
    twin.id = Uuid::random();
    twin.name = "a twin";
    twins.assets.push_back(twin);
    editor->setProject(twins);
    moveAway(home / "Old", home / "Gone");
    place("one.mp4", home / "New/b.mp4");

    EXPECT_TRUE(run(*editor, editor->relinkAsset(assetNamed(*editor, "a")->id, home / "New/b.mp4")));
    const struct {
        const char* item;
        std::string path;
    } cases[] = {
        {"a", (home / "New/b.mp4").string()},
        {"a twin", (home / "New/b.mp4").string()},
        {"b", (home / "Old/b.mp4").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(assetNamed(*editor, c.item));
        EXPECT_EQ(assetNamed(*editor, c.item)->path, c.path);
    }
}

TEST_F(LibraryRelinkTest, AMovedFollowedFolderIsRelinkedFromOneOfItsFiles) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Old/Shoot";
    place("one.mp4", shoot / "interview.mp4");
    place("one.mp4", shoot / "B-roll/air.mp4");
    import(*editor, {shoot}, false);
    const MediaAsset air = *assetNamed(*editor, "air");
    editor->commit([](Project& p) { p.inPoint = 0.5; });
    editor->setMediaFolder((shoot / "B-roll").string());
    moveAway(shoot, home / "New/Shoot");

    // The folder is what the alert speaks of.
    editor->showMissingMediaAlert();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "The folder \u201CShoot\u201D is missing");
    EXPECT_EQ(dialogs->alerts[0].informativeText,
              "2 items in it can't be found. Locate the folder and everything in it is found again.");

    // Locating its file B-roll/air.mp4 at the same place in the new folder relinks the whole folder.
    EXPECT_TRUE(run(*editor, editor->relinkAsset(air.id, home / "New/Shoot/B-roll/air.mp4")));
    const std::string moved = (home / "New/Shoot").string();
    EXPECT_EQ((*editor->project().folders)[0].path, moved);
    EXPECT_EQ(FileBookmark::read(*(*editor->project().folders)[0].bookmark)->lastPath, moved);
    EXPECT_EQ(assetNamed(*editor, "interview")->path, moved + "/interview.mp4");
    EXPECT_EQ(assetNamed(*editor, "air")->path, moved + "/B-roll/air.mp4");
    EXPECT_EQ(editor->mediaFolder(), moved + "/B-roll");
    EXPECT_TRUE(editor->missingAssets().empty());
    EXPECT_FALSE(editor->canUndo());

    // Located under another name, only that file (and its missing neighbours) is relinked.
    moveAway(home / "New/Shoot", home / "Newer/Shoot");
    fs::rename(home / "Newer/Shoot/B-roll/air.mp4", home / "Newer/Shoot/B-roll/air-renamed.mp4");
    EXPECT_TRUE(run(*editor, editor->relinkAsset(air.id, home / "Newer/Shoot/B-roll/air-renamed.mp4")));
    EXPECT_EQ(assetNamed(*editor, "air")->path, (home / "Newer/Shoot/B-roll/air-renamed.mp4").string());
    EXPECT_EQ((*editor->project().folders)[0].path, moved);
    EXPECT_EQ(assetNamed(*editor, "interview")->path, moved + "/interview.mp4");
}

TEST_F(LibraryRelinkTest, AFolderIsLocatedFromTheAlertAndKeepsTheHistory) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Old/Shoot";
    place("one.mp4", shoot / "a.mp4");
    import(*editor, {shoot}, false);
    editor->commit([](Project& p) { p.inPoint = 0.5; });
    moveAway(shoot, home / "New/Shoot");

    locateFromTheAlert(*editor, home / "New/Shoot");
    ASSERT_EQ(dialogs->locatePanels.size(), 1u);
    EXPECT_EQ(dialogs->locatePanels[0].message, "Locate the folder \u201CShoot\u201D");
    EXPECT_TRUE(dialogs->locatePanels[0].folders);
    EXPECT_EQ(dialogs->locatePanels[0].directory, (home / "Old").string());
    EXPECT_EQ(dialogs->alerts[0].informativeText,
              "1 item in it can't be found. Locate the folder and everything in it is found again.");
    EXPECT_EQ((*editor->project().folders)[0].path, (home / "New/Shoot").string());
    EXPECT_TRUE(editor->canUndo());
    // Nothing is missing any more: no second alert.
    EXPECT_EQ(dialogs->alerts.size(), 1u);
}

TEST_F(LibraryRelinkTest, AFileOfAnotherKindIsRefusedAndNothingChanges) {
    auto editor = makeLibraryEditor();
    place("tone.wav", home / "Old/b_tone.wav");
    const fs::path video = place("one.mp4", home / "Other/a_main.mp4");
    import(*editor, {home / "Old/b_tone.wav"}, false);
    moveAway(home / "Old", home / "Gone");
    const Project before = editor->project();

    dialogs->locateAnswers = {video};
    editor->locateFile(before.assets[0].id, false);
    ASSERT_TRUE(runUntil([&] { return editor->importError().has_value(); }, 60000));
    EXPECT_EQ(editor->importError(), "\u201Ca_main.mp4\u201D can't be used in place of \u201Cb_tone.wav\u201D.");
    EXPECT_EQ(editor->project(), before);
    // No further file is asked for.
    EXPECT_EQ(dialogs->locatePanels.size(), 1u);
}

TEST_F(LibraryRelinkTest, TheAlertListsSixNamesAtMostAndSpeaksOfFoldersFirst) {
    auto editor = makeLibraryEditor();
    // Items of the files named, in order; one name twice is two items of one file.
    auto missingProject = [&](const std::vector<std::string>& files) {
        Project p;
        for (const std::string& file : files) p.assets.push_back(assetAt((home / file).string()));
        return p;
    };
    auto gone = [](int count) {
        std::vector<std::string> files;
        for (int i = 1; i <= count; ++i) files.push_back("gone" + std::to_string(i) + ".mov");
        return files;
    };
    std::vector<std::string> sevenOnSix = gone(6);
    sevenOnSix.insert(sevenOnSix.begin() + 3, "gone2.mov");
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::string message;
        std::string names;
    };
    const std::vector<Case> cases = {
        {"one file", gone(1), "1 media file is missing", "gone1.mov"},
        {"six files", gone(6), "6 media files are missing", "gone1.mov\ngone2.mov\ngone3.mov\ngone4.mov\ngone5.mov\ngone6.mov"},
        {"eight files", gone(8), "8 media files are missing",
         "gone1.mov\ngone2.mov\ngone3.mov\ngone4.mov\ngone5.mov\ngone6.mov\n\u2026"},
        {"two items of one file", {"gone1.mov", "gone1.mov"}, "1 media file is missing", "gone1.mov"},
        {"seven items of six files", sevenOnSix, "6 media files are missing",
         "gone1.mov\ngone2.mov\ngone3.mov\ngone4.mov\ngone5.mov\ngone6.mov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->alerts.clear();
        editor->load(missingProject(c.files), std::nullopt, false);
        editor->showMissingMediaAlert();
        ASSERT_EQ(dialogs->alerts.size(), 1u);
        EXPECT_EQ(dialogs->alerts[0].messageText, c.message);
        EXPECT_EQ(dialogs->alerts[0].informativeText, c.names + "\n\nLocate one and any others in the same folder are found too.");
        ASSERT_EQ(dialogs->alerts[0].buttons.size(), 2u);
        EXPECT_EQ(dialogs->alerts[0].buttons[0].title, "Locate\u2026");
        EXPECT_EQ(dialogs->alerts[0].buttons[1].title, "Not Now");
    }

    // A converted copy that still exists keeps an asset from being missing, and a missing folder whose
    // files are all found that way is not reported.
    Project copies;
    copies.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), (home / "Shoot").string(), {}, {}}};
    MediaAsset converted = assetAt((home / "Shoot/clip.mkv").string());
    converted.playablePath = (home / "clip.mov").string();
    putFile(home / "clip.mov", "copy");
    copies.assets = {converted, assetAt((home / "loose.mov").string())};
    editor->load(copies, std::nullopt, false);
    dialogs->alerts.clear();
    EXPECT_EQ(editor->missingAssets().size(), 1u);
    editor->showMissingMediaAlert();
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "1 media file is missing");
}

}  // namespace
}  // namespace lumivane::testsupport
