// The editor object: preferences, selection rules, loading, and the frame-setting commands.
#include <QTimer>

#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "media/MediaStore.h"
#include "model/FrameSettings.h"
#include "playback/AudioScrubber.h"
#include "playback/PlaybackEngine.h"

namespace lumivane::testsupport {
namespace {

using EditorModelTest = EditorTest;

// Each case fills a preference file before the editor is built, so these checks cover what the
// editor picks up at construction. A missing value and a value of the wrong type both give the
// default.
TEST_F(EditorModelTest, PreferenceDefaultsAndStoredValues) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> store;
        bool skimming, thumbnails, audioScrub, sticky, loop, autosave;
    };
    const std::vector<Case> cases = {
        {"none stored", [](Preferences&) {}, true, true, false, false, false, true},
        {"wrong types",
         [](Preferences& p) {
             // None of these values is converted to a boolean: the text "no" leaves skimming on,
             // and the number 0 leaves thumbnails on, just as if nothing were stored.
             p.set("skimming", "no");
             p.set("thumbnails", 0);
             p.set("audioScrub", "yes");
             p.set("autosave", "off");
         },
         true, true, false, false, false, true},
        {"all stored",
         [](Preferences& p) {
             p.set("skimming", false);
             p.set("thumbnails", false);
             p.set("audioScrub", true);
             p.set("stickyEdges", true);
             p.set("loopPlayback", true);
             p.set("autosave", false);
         },
         false, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own per case keeps stored values from leaking into the next one. The
        // replacement must come before makeEditor, which hands the editor a raw pointer to the
        // current preferences; the previous case's editor is already gone by then.
        prefs = std::make_unique<Preferences>(home / (std::string(c.name) + ".json"));
        c.store(*prefs);
        auto editor = makeEditor();
        EXPECT_EQ(editor->skimming(), c.skimming);
        EXPECT_EQ(editor->thumbnails(), c.thumbnails);
        EXPECT_EQ(editor->audioScrub(), c.audioScrub);
        // The stored preference alone must start the scrubber, with no call to setAudioScrub.
        EXPECT_EQ(editor->scrubber().running(), c.audioScrub);
        EXPECT_EQ(editor->sticky(), c.sticky);
        EXPECT_EQ(editor->loop(), c.loop);
        EXPECT_EQ(editor->autosaveEnabled(), c.autosave);
        // No case stores anything for snapping or the tool, so their starting values are the same
        // in every case.
        EXPECT_TRUE(editor->snapping());
        EXPECT_EQ(editor->tool(), Tool::move);
    }
}

TEST_F(EditorModelTest, TogglesWriteTheirPreferenceAndRunTheirObserver) {
    auto editor = makeEditor();
    // The 10 s clip gives the skim to 2.0 below a timeline to land on.
    editor->load(projectWithClip(), std::nullopt, false);
    editor->setSticky(true);
    editor->setLoop(true);
    editor->setThumbnails(false);
    EXPECT_EQ(prefs->boolValue("stickyEdges"), true);
    EXPECT_EQ(prefs->boolValue("loopPlayback"), true);
    EXPECT_EQ(prefs->boolValue("thumbnails"), false);

    // Turning skimming off ends the skim.
    editor->skim(2.0);
    ASSERT_TRUE(editor->skimTime);
    editor->setSkimming(false);
    EXPECT_EQ(prefs->boolValue("skimming"), false);
    EXPECT_FALSE(editor->skimTime);

    // Sound scrubbing on renders the scrub mix at once; off silences it.
    EXPECT_FALSE(editor->scrubber().fingerprint());
    editor->setAudioScrub(true);
    EXPECT_TRUE(editor->scrubber().running());
    // No events are processed between the setter and this check, so the fingerprint has to be
    // there when setAudioScrub returns.
    EXPECT_TRUE(editor->scrubber().fingerprint());
    editor->setAudioScrub(false);
    EXPECT_FALSE(editor->scrubber().running());
    EXPECT_EQ(prefs->boolValue("audioScrub"), false);
}

TEST_F(EditorModelTest, AutosaveTimerTicksEverySecondExceptUnderSelfTest) {
    auto editor = makeEditor();
    ASSERT_NE(editor->autosaveTimer(), nullptr);
    EXPECT_TRUE(editor->autosaveTimer()->isActive());
    EXPECT_EQ(editor->autosaveTimer()->interval(), 1000);
    // The arguments alone decide this: the preferences are the same as for the editor above, whose
    // timer is active.
    EXPECT_EQ(makeEditor({"lumivane", "--selftest", "/media", "/out"})->autosaveTimer(), nullptr);
}

TEST_F(EditorModelTest, SelectingClipsTakesFocusFromCaptionsAndClearsOtherLibraryPicks) {
    auto editor = makeEditor();
    Project p = projectWithClip();
    // The second clip goes on another video track because both clips start at 0 and would overlap
    // on one track.
    p.clips.push_back(clipOn(p.videoTracks[1].id, 0, 5));
    editor->load(p, std::nullopt, false);
    const Uuid a = p.clips[0].id, b = p.clips[1].id;

    editor->setCaptionSelection({"x@0"});
    editor->setCaptionsFocused(true);
    editor->setMediaSelection({Uuid::random()});
    editor->select({a});
    EXPECT_TRUE(editor->captionSelection().empty());
    EXPECT_FALSE(editor->captionsFocused());
    EXPECT_TRUE(editor->mediaSelection().empty());

    // The same selection again leaves library picks alone; another one clears them.
    editor->setFolderSelection({"/media"});
    // Clip a is already the whole selection, so this call changes nothing and the folder pick
    // survives.
    editor->select({a});
    EXPECT_EQ(editor->folderSelection().size(), 1u);
    editor->select({b});
    EXPECT_TRUE(editor->folderSelection().empty());

    // An empty selection changes nothing else.
    editor->setMediaSelection({Uuid::random()});
    // The selection does change here, from b to nothing, yet the media pick stays. Clearing the
    // picks therefore takes a new selection that is both different and not empty.
    editor->select({});
    EXPECT_EQ(editor->mediaSelection().size(), 1u);
}

TEST_F(EditorModelTest, SelectAllSelectsEveryClipAndAlwaysClearsLibraryPicks) {
    auto editor = makeEditor();
    editor->setIncomingSelection({Uuid::random()});
    // The selection is empty before and after, but the incoming pick still goes. That is the
    // difference from select with an empty set, which leaves picks alone.
    editor->selectAll();  // an empty project
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_TRUE(editor->incomingSelection().empty());

    Project p = projectWithClip();
    // A clip on an audio track shows that selectAll reaches beyond the video tracks.
    p.clips.push_back(clipOn(p.audioTracks[0].id, 0, 5));
    editor->load(p, std::nullopt, false);
    editor->selectAll();
    EXPECT_EQ(editor->selection(), (UuidSet{p.clips[0].id, p.clips[1].id}));
}

TEST_F(EditorModelTest, LoadMakesAFreshDocument) {
    auto editor = makeEditor();
    // The edit, selection, media folder and seek each leave state behind that load has to reset;
    // without them the checks below would pass on an untouched editor.
    editor->commit([](Project& p) { p.clips.push_back(clipOn(p.videoTracks[0].id, 0, 4)); });
    editor->selectAll();
    editor->setMediaFolder("/media");
    editor->seek(2);
    ASSERT_TRUE(editor->canUndo());

    Project next = projectWithClip(8);
    next.assets.push_back(assetAt("/nowhere/a.mov"));
    editor->load(next, std::filesystem::path("/nowhere/Trip.lumi"), true);
    EXPECT_EQ(editor->project(), next);
    EXPECT_FALSE(editor->canUndo());
    EXPECT_FALSE(editor->canRedo());
    EXPECT_TRUE(editor->selection().empty());
    EXPECT_FALSE(editor->mediaFolder());
    EXPECT_EQ(editor->playhead, 0);
    EXPECT_FALSE(editor->isDirty());
    // The name shown is the file name without its extension: Trip.lumi gives "Trip".
    EXPECT_EQ(editor->displayName(), "Trip");
    // The event loop has not run since load, so the asset still counts as opening and the rebuild
    // is still waiting.
    EXPECT_TRUE(editor->media().opening.count(next.assets[0].id));
    EXPECT_TRUE(editor->rebuildPending());
    // An exact comparison works because the test's wall clock stands still.
    EXPECT_EQ(editor->lastEdit().sinceReferenceDate, wallSeconds);
}

TEST_F(EditorModelTest, ExportTargetMarksDirtyWithoutAnUndoStep) {
    auto editor = makeEditor();
    EXPECT_EQ(editor->displayName(), "Untitled");
    editor->setExportTarget("Cut", "/exports");
    EXPECT_EQ(editor->project().exportName, "Cut");
    EXPECT_EQ(editor->project().exportDir, "/exports");
    EXPECT_TRUE(editor->isDirty());
    EXPECT_FALSE(editor->canUndo());

    // Resetting the flag, and counting signals only from here on, isolates the second call:
    // storing the same name and folder again must neither signal nor mark the project dirty.
    editor->setIsDirty(false);
    SignalCount changes(editor.get(), &EditorModel::projectChanged);
    editor->setExportTarget("Cut", "/exports");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(editor->isDirty());
}

TEST_F(EditorModelTest, FrameSizeAndRateCommandsRefuseValuesOutOfRange) {
    auto editor = makeEditor();
    const Project before = editor->project();
    // One side out of range is enough to refuse the pair: 15 is one below the minimum and 8193 one
    // above the maximum, each beside a valid partner.
    for (auto [w, h] : std::vector<std::pair<std::int64_t, std::int64_t>>{{15, 1080}, {1920, 8193}, {0, 0}, {-16, 720}}) {
        auto result = editor->commitFrameSize(w, h);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, "Width and height are 16…8192.");
    }
    // The rate must be one of the listed values. 30.0001 is refused rather than rounded to 30,
    // unlike in matchSequence, which snaps.
    for (double fps : {0.0, 29.0, 30.0001, -30.0}) {
        auto result = editor->commitFrameRate(fps);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message,
                  "Frame rate must be 23.976, 24, 25, 29.97, 30, 50, 59.94, 60, 100, 119.88 or 120.");
    }
    EXPECT_EQ(editor->project(), before);
    EXPECT_FALSE(editor->canUndo());

    // Both limits are themselves allowed.
    ASSERT_TRUE(editor->commitFrameSize(16, 8192).ok());
    ASSERT_TRUE(editor->commitFrameRate(59.94).ok());
    EXPECT_EQ(editor->project().width, 16);
    EXPECT_EQ(editor->project().height, 8192);
    EXPECT_EQ(editor->project().fps, 59.94);
    EXPECT_TRUE(editor->project().settingsLocked);
}

TEST_F(EditorModelTest, MatchSequenceSnapsTheRateAndHoldsTheSizeInRange) {
    struct Case {
        std::int64_t width, height;
        double fps;
        std::int64_t wantWidth, wantHeight;
        double wantFps;
    };
    // Width and height are clamped separately, so 12000 by 8 becomes 8192 by 16 and the aspect
    // ratio is not kept. Rates normally go to the nearest listed one: 24.5 lies 0.5 from both 24
    // and 25 and takes 24, and 1000 takes 120. A rate of 0.5 gives 30, not the nearest rate,
    // 23.976.
    const std::vector<Case> cases = {
        {3840, 2160, 29.97002997, 3840, 2160, 29.97},
        {1080, 1920, 24.5, 1080, 1920, 24},  // a tie keeps the earlier rate
        {12000, 8, 0.5, 8192, 16, 30},
        {640, 480, 1000, 640, 480, 120},
    };
    for (const Case& c : cases) {
        auto editor = makeEditor();
        MediaAsset video = assetAt("/m/v.mov");
        video.width = c.width;
        video.height = c.height;
        video.fps = c.fps;
        editor->matchSequence(video);
        EXPECT_EQ(editor->project().width, c.wantWidth);
        EXPECT_EQ(editor->project().height, c.wantHeight);
        EXPECT_EQ(editor->project().fps, c.wantFps);
        EXPECT_TRUE(editor->project().settingsLocked);
        // The match is judged after the same snapping and clamping, so the 12000 by 8 source
        // counts as matching an 8192 by 16 sequence.
        EXPECT_TRUE(editor->sequenceMatches(video));
    }

    auto editor = makeEditor();
    MediaAsset audio = assetAt("/m/a.wav");
    // The asset keeps the 1920 by 1080 size from assetAt, so it is its kind that rules it out, not
    // a missing size.
    audio.kind = MediaKind::audio;
    editor->matchSequence(audio);
    MediaAsset sizeless = assetAt("/m/v.mov");
    // Only the height is zero; one missing dimension is enough to leave the sequence alone.
    sizeless.height = 0;
    editor->matchSequence(sizeless);
    // One check covers both calls, since either of them taking effect would have left an undo
    // step.
    EXPECT_FALSE(editor->canUndo());
}

}  // namespace
}  // namespace lumivane::testsupport
