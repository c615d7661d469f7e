// The import of files and folders: followed folders, the progress count, failures, hidden media, the
// sequence-match offer and the reveal.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <vector>

#include "editor/LibraryTestSupport.h"
#include "editor/MediaTree.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/ProjectFile.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;
using LibraryImportTest = LibraryTest;
using Names = std::vector<std::string>;

Names namesOf(const std::vector<MediaAsset>& assets) {
    Names names;
    for (const MediaAsset& a : assets) names.push_back(a.name);
    return names;
}

// Holds the media store's reading of files until let go, or until this goes: more items than its queue
// runs at once wait on a gate, and work queued after them starts only when they end. The editor's disk
// walks run on other workers and go on.
class HeldMediaReading {
public:
    HeldMediaReading() {
        for (int i = 0; i < 32; ++i) MediaStore::workQueue().async([gate = gate_] { gate.wait(); });
    }
    ~HeldMediaReading() { letGo(); }
    HeldMediaReading(const HeldMediaReading&) = delete;
    HeldMediaReading& operator=(const HeldMediaReading&) = delete;
    void letGo() {
        if (open_) return;
        open_ = true;
        release_.set_value();
    }

private:
    std::promise<void> release_;
    std::shared_future<void> gate_ = release_.get_future().share();
    bool open_ = false;
};

TEST_F(LibraryImportTest, AFolderBecomesAFollowedFolderAndItsMediaAssetsCountedOneByOne) {
    auto editor = makeLibraryEditor();
    editor->media().conversion.ffmpegCandidates = {};  // no ffmpeg: nothing is converted
    const fs::path shoot = home / "Shoot";
    place("two.mp4", shoot / "clip-a.mp4");
    place("one.mp4", shoot / "B-roll/clip-b.mp4");
    putFile(shoot / "notes.txt", "not media");
    putFile(shoot / "bad.mkv", std::string(2048, 'x'));
    fs::create_directories(shoot / "Empty");

    std::vector<int> counts;
    QObject::connect(editor.get(), &EditorModel::importCountChanged, [&] { counts.push_back(editor->importCount()); });
    const auto result = import(*editor, {shoot}, true);

    // The starter's 1, then the three files found less that 1, then one off per file settled.
    EXPECT_EQ(counts, (std::vector<int>{1, 3, 2, 1, 0}));
    EXPECT_EQ(editor->importCount(), 0);
    EXPECT_EQ(namesOf(result), (Names{"clip-b", "clip-a"}));
    ASSERT_EQ(editor->project().assets.size(), 2u);
    ASSERT_TRUE(editor->project().folders);
    ASSERT_EQ(editor->project().folders->size(), 1u);
    EXPECT_EQ((*editor->project().folders)[0].path, shoot.string());
    EXPECT_TRUE((*editor->project().folders)[0].bookmark);
    for (const MediaAsset& asset : editor->project().assets) EXPECT_TRUE(asset.bookmark) << asset.name;
    EXPECT_EQ(editor->importError(), "Couldn't import bad.mkv. Install ffmpeg to import formats Lumivane can't decode.");
    EXPECT_TRUE(editor->unreadable.count((shoot / "bad.mkv").string()));
    EXPECT_TRUE(editor->importingFolders.empty());
    EXPECT_TRUE(editor->pendingImports.empty());
    // Written straight into the project: no undo step and no rebuild of the timeline.
    EXPECT_TRUE(editor->isDirty());
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->rebuildPending());

    // The reveal: the new folder at the top level, picked and asked for.
    EXPECT_FALSE(editor->mediaFolder());
    EXPECT_EQ(editor->folderSelection(), (std::set<std::string>{shoot.string()}));
    EXPECT_TRUE(editor->mediaSelection().empty());
    ASSERT_TRUE(editor->mediaReveal());
    EXPECT_EQ(editor->mediaReveal()->target, MediaPick::folder(shoot.string()));
    EXPECT_EQ(editor->mediaAnchor, MediaPick::folder(shoot.string()));

    // The offer came once, for the first video, answered "Keep Current"; the settings are locked.
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "Match the sequence to \u201Cclip-b\u201D?");
    EXPECT_TRUE(editor->project().settingsLocked);
    EXPECT_EQ(editor->project().width, 1920);

    // A file added later lands in the followed folder; importing what is there already adds nothing.
    place("one.mp4", shoot / "B-roll/new.mp4");
    const auto again = import(*editor, {shoot / "B-roll/new.mp4", shoot / "clip-a.mp4"}, true);
    EXPECT_EQ(namesOf(again), (Names{"new", "clip-a"}));
    EXPECT_EQ(MediaTree(editor->project()).itemCount(shoot.string()), 3);
    // Both land in followed folders: the library opens the first one's folder and picks it alone.
    EXPECT_EQ(editor->mediaFolder(), (shoot / "B-roll").string());
    EXPECT_EQ(editor->mediaSelection(), (UuidSet{again[0].id}));
    EXPECT_EQ(editor->mediaReveal()->target, MediaPick::asset(again[0].id));
}

TEST_F(LibraryImportTest, FilesAreReadSeveralAtOnceAndJoinTheLibraryInTheirOrder) {
    auto editor = makeLibraryEditor();
    // The first file reads only through a conversion, by an ffmpeg that makes nothing and whose first run
    // waits until the test writes a line into a pipe; the runs after the pipe is opened fail at once.
    const fs::path pipe = home / "gate";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path opened = home / "gate-open";
    const fs::path ffmpeg = home / "ffmpeg";
    putFile(ffmpeg, "#!/bin/sh\n[ -e '" + opened.string() + "' ] || read line < '" + pipe.string() + "'\nexit 1\n");
    fs::permissions(ffmpeg, fs::perms::owner_all);
    editor->media().conversion.ffmpegCandidates = {ffmpeg.string()};
    putFile(home / "first.mkv", "garbage");
    std::vector<fs::path> urls{home / "first.mkv"};
    Names clips;
    for (int i = 0; i < 5; ++i) {
        clips.push_back("clip" + std::to_string(i));
        urls.push_back(place("one.mp4", home / (clips.back() + ".mp4")));
    }
    urls.push_back(urls[2]);  // named twice: imported once, listed twice

    std::vector<std::size_t> sizes{0};  // the library's size, and after each change of it
    QObject::connect(editor.get(), &EditorModel::projectChanged, [&] {
        const std::size_t size = editor->project().assets.size();
        if (sizes.back() != size) sizes.push_back(size);
    });
    std::optional<std::vector<MediaAsset>> result;
    editor->importURLs(urls, false, [&](std::vector<MediaAsset> assets) { result = std::move(assets); });

    // While the first file waits, the files after it are read, but none joins the library before it.
    ASSERT_TRUE(runUntil([&] { return editor->media().runtimes.size() == clips.size(); }));
    EXPECT_TRUE(editor->project().assets.empty());
    EXPECT_EQ(editor->importCount(), static_cast<int>(urls.size()));
    EXPECT_FALSE(result);

    putFile(opened, "");
    const int gate = ::open(pipe.c_str(), O_RDWR);
    ASSERT_GE(gate, 0);
    ASSERT_EQ(::write(gate, "go\n", 3), 3);
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ::close(gate);

    // Everything read by then joined as one change, in the order given.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, clips.size()}));
    Names library;
    for (const MediaAsset& asset : editor->project().assets) library.push_back(asset.name);
    EXPECT_EQ(library, clips);
    Names listed = clips;
    listed.push_back("clip1");
    EXPECT_EQ(namesOf(*result), listed);
    EXPECT_EQ(result->back().id, (*result)[1].id);
    EXPECT_EQ(editor->importError(), "Couldn't import first.mkv.");
    EXPECT_EQ(editor->importCount(), 0);
    EXPECT_TRUE(editor->pendingImports.empty());
}

TEST_F(LibraryImportTest, FailuresAreNamedEightAtMostWithTheFFmpegSentenceOnlyWithoutFFmpeg) {
    auto editor = makeLibraryEditor();
    Names files;
    for (char c = 'a'; c <= 'j'; ++c) {
        files.push_back(std::string(1, c) + ".mkv");
        putFile(home / files.back(), "garbage");
    }
    struct Case {
        std::size_t count;
        bool ffmpeg;
        std::string message;
    };
    const std::string eight = "a.mkv, b.mkv, c.mkv, d.mkv, e.mkv, f.mkv, g.mkv, h.mkv";
    const std::vector<Case> cases = {
        {8, false, "Couldn't import " + eight + ". Install ffmpeg to import formats Lumivane can't decode."},
        {9, false, "Couldn't import " + eight + " and 1 more. Install ffmpeg to import formats Lumivane can't decode."},
        {10, true, "Couldn't import " + eight + " and 2 more."},
    };
    for (const Case& c : cases) {
        // A program that runs and makes nothing stands in for an ffmpeg that can't convert the files.
        editor->media().conversion.ffmpegCandidates = c.ffmpeg ? std::vector<std::string>{"/bin/true"} : std::vector<std::string>{};
        editor->unreadable.clear();
        std::vector<fs::path> urls;
        for (std::size_t i = 0; i < c.count; ++i) urls.push_back(home / files[i]);
        EXPECT_TRUE(import(*editor, urls, false).empty());
        EXPECT_EQ(editor->importError(), c.message) << c.count;
    }
    EXPECT_EQ(editor->importCount(), 0);
    EXPECT_TRUE(editor->project().assets.empty());
}

TEST_F(LibraryImportTest, FoldersWithoutMediaAndFoldersAlreadyFollowed) {
    auto editor = makeLibraryEditor();
    editor->media().conversion.ffmpegCandidates = {};

    // An empty folder is followed while the run lasts, then dropped with a message.
    fs::create_directories(home / "Empty");
    bool sawFolder = false;
    auto seen = QObject::connect(editor.get(), &EditorModel::projectChanged, [&] {
        sawFolder = sawFolder || (editor->project().folders && !editor->project().folders->empty());
    });
    import(*editor, {home / "Empty"}, true);
    QObject::disconnect(seen);
    EXPECT_TRUE(sawFolder);
    EXPECT_FALSE(editor->project().folders);
    EXPECT_EQ(editor->importError(), "There's no media in \u201CEmpty\u201D.");
    EXPECT_FALSE(editor->mediaReveal());

    // With an unreadable file too, only the failure is reported.
    putFile(home / "bad.mov", "garbage");
    import(*editor, {home / "Empty", home / "bad.mov"}, true);
    EXPECT_EQ(editor->importError(), "Couldn't import bad.mov. Install ffmpeg to import formats Lumivane can't decode.");

    // Two followed folders, then the folder that holds them: one folder in their place, at the end.
    const fs::path outer = home / "Outer";
    place("one.mp4", outer / "A/a.mp4");
    place("one.mp4", outer / "B/b.mp4");
    place("one.mp4", home / "Other/o.mp4");
    import(*editor, {outer / "A", home / "Other", outer / "B"}, false);
    ASSERT_EQ(editor->project().folders->size(), 3u);
    import(*editor, {outer}, false);
    ASSERT_EQ(editor->project().folders->size(), 2u);
    EXPECT_EQ((*editor->project().folders)[0].path, (home / "Other").string());
    EXPECT_EQ((*editor->project().folders)[1].path, outer.string());
    EXPECT_EQ(editor->project().assets.size(), 3u);

    // A folder inside a followed one: no new folder, its new media comes in and the library opens it.
    place("two.mp4", outer / "A/later.mp4");
    editor->setFolderSelection({outer.string()});
    const auto reveal = editor->mediaReveal();
    import(*editor, {outer / "A", home / "Fresh"}, true);
    EXPECT_EQ(editor->project().folders->size(), 2u);
    EXPECT_TRUE(assetNamed(*editor, "later"));
    EXPECT_EQ(editor->mediaFolder(), (outer / "A").string());
    EXPECT_TRUE(editor->folderSelection().empty());
    EXPECT_TRUE(editor->mediaSelection().empty());
    EXPECT_EQ(editor->mediaReveal(), reveal);

    // A folder reached through a link is followed under the link's path.
    fs::create_directory_symlink(home / "Other", home / "Linked");
    place("one.mp4", home / "Other/Sub/s.mp4");
    Project separate = editor->project();
    separate.folders.reset();
    editor->load(separate, std::nullopt, false);
    import(*editor, {home / "Linked"}, false);
    // The opening of the loaded project follows the new folder too and may import part of it.
    runUntil([&] { return editor->tasks().running() == 0 && editor->importCount() == 0; }, 60000);
    ASSERT_TRUE(editor->project().folders);
    EXPECT_EQ((*editor->project().folders)[0].path, (home / "Linked").string());
    EXPECT_TRUE(editor->project().assets.find(
        [&](const MediaAsset& a) { return a.path == (home / "Linked/Sub/s.mp4").string(); }));
}

TEST_F(LibraryImportTest, AFolderWhoseFilesAnotherRunReadsEndsWithThemAndStaysFollowed) {
    auto editor = makeLibraryEditor();
    editor->media().conversion.ffmpegCandidates = {};
    const fs::path shoot = home / "Shoot";
    place("one.mp4", shoot / "a.mp4");
    place("one.mp4", shoot / "b.mp4");

    // The files are named alone, and their reading held; then their folder is imported while they are read.
    HeldMediaReading held;
    std::optional<std::vector<MediaAsset>> byName;
    std::optional<std::vector<MediaAsset>> byFolder;
    int countAsNameRunEnded = -1;
    bool folderRunFoundItsFiles = false;
    QObject::connect(editor.get(), &EditorModel::importCountChanged, [&] {
        // Both starters' 1, then each run's two files less its 1.
        folderRunFoundItsFiles = folderRunFoundItsFiles || editor->importCount() == 4;
    });
    editor->importURLs({shoot / "a.mp4", shoot / "b.mp4"}, false, [&](std::vector<MediaAsset> a) {
        byName = std::move(a);
        countAsNameRunEnded = editor->importCount();
    });
    editor->importURLs({shoot}, true, [&](std::vector<MediaAsset> a) { byFolder = std::move(a); });
    ASSERT_TRUE(runUntil([&] { return folderRunFoundItsFiles; }));

    // The folder run has gone as far as it can: it waits for the other run, its folder still followed.
    EXPECT_FALSE(byFolder);
    ASSERT_TRUE(editor->project().folders);
    EXPECT_EQ((*editor->project().folders)[0].path, shoot.string());
    EXPECT_TRUE(editor->project().assets.empty());

    held.letGo();
    ASSERT_TRUE(runUntil([&] { return byName && byFolder; }));
    // The folder is kept with the files the other run read, and the folder run gives them as its own.
    ASSERT_TRUE(editor->project().folders);
    ASSERT_EQ(editor->project().folders->size(), 1u);
    EXPECT_EQ((*editor->project().folders)[0].path, shoot.string());
    EXPECT_EQ(editor->project().assets.size(), 2u);
    ASSERT_EQ(namesOf(*byName), (Names{"a", "b"}));
    ASSERT_EQ(namesOf(*byFolder), (Names{"a", "b"}));
    EXPECT_EQ((*byFolder)[0].id, (*byName)[0].id);
    EXPECT_EQ((*byFolder)[1].id, (*byName)[1].id);
    EXPECT_FALSE(editor->importError());
    ASSERT_TRUE(editor->mediaReveal());
    EXPECT_EQ(editor->mediaReveal()->target, MediaPick::folder(shoot.string()));
    // The folder run's files counted until it had them: an import was still running.
    EXPECT_EQ(countAsNameRunEnded, 2);
    EXPECT_EQ(editor->importCount(), 0);
    EXPECT_TRUE(editor->pendingImports.empty());
    EXPECT_TRUE(editor->importingFolders.empty());
}

TEST_F(LibraryImportTest, HiddenMediaComesBackWhenImportedByNameOrWithItsFolder) {
    auto editor = makeLibraryEditor();
    const fs::path shoot = home / "Shoot";
    place("one.mp4", shoot / "keep.mp4");
    place("one.mp4", shoot / "Cut/gone.mp4");
    place("one.mp4", shoot / "Cut/gone-too.mp4");
    import(*editor, {shoot}, false);
    ASSERT_EQ(editor->project().assets.size(), 3u);

    // As the library's deletion leaves it: the files out of the library, their folder hidden.
    Project deleted = editor->project();
    deleted.assets.removeIf([](const MediaAsset& a) { return a.name != "keep"; });
    deleted.hiddenMedia = SharedList<std::string>{(shoot / "Cut").string()};
    editor->setProject(deleted);

    // Named by the person, a hidden file comes back and the hidden folder above it is no longer hidden
    // (the emptied list goes when the run ends).
    import(*editor, {shoot / "Cut/gone.mp4"}, false);
    EXPECT_EQ(editor->project().assets.size(), 2u);
    EXPECT_FALSE(editor->project().hiddenMedia);

    // A folder import takes every hidden path in or around it off the list.
    Project hidden = editor->project();
    hidden.hiddenMedia = SharedList<std::string>{(shoot / "Cut/gone-too.mp4").string()};
    editor->setProject(hidden);
    import(*editor, {shoot / "Cut"}, false);
    EXPECT_FALSE(editor->project().hiddenMedia);
    EXPECT_EQ(editor->project().assets.size(), 3u);
}

TEST_F(LibraryImportTest, EdgeListsAndRepeatedPaths) {
    auto editor = makeLibraryEditor();
    bool called = false;
    editor->importURLs({}, true, [&](std::vector<MediaAsset>) { called = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_EQ(editor->importCount(), 0);

    // A run started directly with nothing still ends (and gives its 1 back).
    editor->setImportCount(1);
    EXPECT_TRUE(run(*editor, editor->performImport({}, false)).empty());
    EXPECT_EQ(editor->importCount(), 0);

    // The same file twice, and with the folder that holds it: imported once, listed each time.
    const fs::path clip = place("one.mp4", home / "Twice/clip.mp4");
    const auto result = import(*editor, {clip, home / "Twice", clip}, false);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0].id, result[1].id);
    EXPECT_EQ(result[1].id, result[2].id);
    EXPECT_EQ(editor->project().assets.size(), 1u);

    // A file gone between the scan and its turn fails like an unreadable one.
    const fs::path vanishing = place("one.mp4", home / "Gone/clip.mp4");
    QObject::connect(editor.get(), &EditorModel::importCountChanged, [&] {
        std::error_code ignored;
        if (editor->importCount() == 2) fs::remove(vanishing, ignored);
    });
    editor->media().conversion.ffmpegCandidates = {};
    place("one.mp4", home / "Gone/aaa.mp4");
    import(*editor, {home / "Gone"}, false);
    EXPECT_EQ(editor->importError(), "Couldn't import clip.mp4. Install ffmpeg to import formats Lumivane can't decode.");
}

TEST_F(LibraryImportTest, NamesOfEveryKindAreKeptAndNamesThatAreNotUTF8FailReadably) {
    auto editor = makeLibraryEditor();
    editor->media().conversion.ffmpegCandidates = {};
    const fs::path odd = home / "Odd names";
    const Names names = {"with space.mp4", "\"quoted\" 'twice'.mp4", "new\nline.mp4", "-leading.mp4",
                         "Cafe\xCC\x81.mp4", "Caf\xC3\xA9.mp4"};
    for (const std::string& name : names) place("one.mp4", odd / name);
    place("one.mp4", odd / "Caf\xE9.mp4");  // Latin-1: not UTF-8

    import(*editor, {odd}, false);
    EXPECT_EQ(editor->project().assets.size(), names.size());
    EXPECT_EQ(editor->importError(),
              "Couldn't import Caf\xEF\xBF\xBD.mp4. Install ffmpeg to import formats Lumivane can't decode.");

    // The project with all of them saves and opens again, every path intact.
    ASSERT_TRUE(editor->saveTo(home / "Odd.lumi"));
    auto reopened = makeLibraryEditor();
    reopened->open(home / "Odd.lumi");
    EXPECT_FALSE(reopened->importError());
    EXPECT_EQ(reopened->project().assets.size(), names.size());
    for (const std::string& name : names)
        EXPECT_TRUE(reopened->project().assets.find([&](const MediaAsset& a) { return a.path == (odd / name).string(); }))
            << name;
}

TEST_F(LibraryImportTest, TheMatchOfferTakesTheFirstUsableVideoOnce) {
    auto video = [](std::int64_t width, std::int64_t height, double fps) {
        MediaAsset a = assetAt("/m/video.mov");
        a.width = width;
        a.height = height;
        a.fps = fps;
        return a;
    };
    struct Case {
        const char* name;
        MediaAsset asset;
        std::optional<std::string> informative;  // none: no question
        bool locks;
    };
    MediaAsset audio = video(0, 0, 0);
    audio.kind = MediaKind::audio;
    const std::vector<Case> cases = {
        {"uhd", video(3840, 2160, 29.97002997), "3840 \u00D7 2160 \u00B7 29.97 fps\nThe sequence is currently 1920 \u00D7 1080 \u00B7 30 fps.", true},
        {"24.5 snaps down", video(1280, 720, 24.5), "1280 \u00D7 720 \u00B7 24 fps\nThe sequence is currently 1920 \u00D7 1080 \u00B7 30 fps.", true},
        {"29.98", video(1920, 1080, 29.98), "1920 \u00D7 1080 \u00B7 29.97 fps\nThe sequence is currently 1920 \u00D7 1080 \u00B7 30 fps.", true},
        {"no rate", video(1280, 720, 0), "1280 \u00D7 720 \u00B7 30 fps\nThe sequence is currently 1920 \u00D7 1080 \u00B7 30 fps.", true},
        {"same frame", video(1920, 1080, 30.0003), std::nullopt, true},
        {"audio", audio, std::nullopt, false},
        {"no height", video(1920, 0, 30), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->alerts.clear();
        auto editor = makeLibraryEditor();
        editor->offerMatchSequence(c.asset);
        EXPECT_EQ(editor->project().settingsLocked, c.locks);
        ASSERT_EQ(dialogs->alerts.size(), c.informative ? 1u : 0u);
        if (c.informative) {
            EXPECT_EQ(dialogs->alerts[0].informativeText, *c.informative);
            ASSERT_EQ(dialogs->alerts[0].buttons.size(), 2u);
            EXPECT_EQ(dialogs->alerts[0].buttons[0].title, "Match");
            EXPECT_EQ(dialogs->alerts[0].buttons[1].title, "Keep Current");
            EXPECT_EQ(dialogs->alerts[0].buttons[1].shortcut, "Escape");
        }
        EXPECT_FALSE(editor->canUndo());
    }

    // "Match" is one undo step; the lock stays when it is undone, and no second offer comes.
    auto editor = makeLibraryEditor();
    dialogs->alerts.clear();
    dialogs->responses = {LumivaneAlert::firstButtonReturn};
    editor->offerMatchSequence(cases[0].asset);
    EXPECT_EQ(editor->project().width, 3840);
    EXPECT_EQ(editor->project().height, 2160);
    EXPECT_EQ(editor->project().fps, 29.97);
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    editor->undo();
    EXPECT_EQ(editor->project().width, 1920);
    EXPECT_TRUE(editor->project().settingsLocked);
    editor->offerMatchSequence(cases[1].asset);
    EXPECT_EQ(dialogs->alerts.size(), 1u);
}

TEST_F(LibraryImportTest, TheRevealLeavesTheLibraryAloneWhileAMouseButtonIsHeld) {
    auto editor = makeLibraryEditor();
    place("one.mp4", home / "Shoot/a.mp4");
    mouseHeld = true;
    import(*editor, {home / "Shoot"}, true);
    EXPECT_EQ(editor->project().assets.size(), 1u);
    EXPECT_TRUE(editor->folderSelection().empty());
    EXPECT_FALSE(editor->mediaReveal());

    // An import whose files all failed and that made no folder changes nothing either.
    mouseHeld = false;
    editor->media().conversion.ffmpegCandidates = {};
    putFile(home / "bad.mp4", "garbage");
    import(*editor, {home / "bad.mp4"}, true);
    EXPECT_FALSE(editor->mediaReveal());
}

}  // namespace
}  // namespace lumivane::testsupport
