// The import timing check ("--import-test" with "--to-timeline") and the queued exports check
// ("--queue-exports") of scripted runs.
#include <algorithm>

#include "editor/launch/ExportChecks.h"
#include "editor/launch/LaunchTestSupport.h"
#include "export/ExportQueue.h"
#include "platform/av/MediaFile.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

// Launches the editor with a switch and compares its reports with the project or the export queue
// it leaves behind. The import tests wait with untilChecksEnded, since poster and frame are
// reported after the import itself, and then look at lines and the clips. The export test waits
// only for the launch, inspects the queue while work is outstanding, then waits for both items and
// probes the written files. Reports carry timings that vary, so most are matched by their start.
class ImportCheckTest : public LaunchMediaTest {
protected:
    // Hides the base's movie, which takes a length; the qualified name is needed to reach that one
    // from here. The file lasts 2 s.
    static fs::path movie() { return LaunchMediaTest::movie(2); }

    // Matches a whole entry, so the text passed in has to include the closing newline.
    std::size_t count(const std::string& line) const { return std::count(lines.begin(), lines.end(), line); }
    std::size_t countStarting(const std::string& start) const {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    }
};

TEST_F(ImportCheckTest, AFileThatImportsNothingWritesNoLine) {
    auto editor = launch({"lumivane", "--open", emptyProject().string(), "--import-test",
                          (home / "missing.mp4").string(), "--to-timeline"});
    ASSERT_TRUE(untilChecksEnded(*editor));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(editor->project().clips.empty());
}

TEST_F(ImportCheckTest, TheImportedLineComesFirstThenPosterAndFrameOnceEach) {
    auto editor = launch({"lumivane", "--open", emptyProject().string(), "--import-test", movie().string()});
    ASSERT_TRUE(untilChecksEnded(*editor));
    ASSERT_FALSE(lines.empty());
    // Only the first place is fixed; poster and frame may follow in either order.
    EXPECT_TRUE(lines[0].starts_with("IMPORT imported ")) << lines[0];
    EXPECT_EQ(countStarting("IMPORT imported "), 1u);
    EXPECT_EQ(countStarting("IMPORT poster "), 1u);
    EXPECT_EQ(countStarting("IMPORT frame "), 1u);
    // "IMPORT poster never" also begins with "IMPORT poster ", so the count above would accept a
    // poster that never came; this rules it out.
    EXPECT_EQ(count("IMPORT poster never\n"), 0u);
    EXPECT_EQ(lines.size(), 3u);
    // Without "--to-timeline" nothing is placed.
    EXPECT_TRUE(editor->project().clips.empty());
}

// With the scale of 0.005 the limit shrinks to 120 × 0.005 = 0.6 s, so the test needn't wait two
// minutes.
TEST_F(ImportCheckTest, APosterThatNeverComesIsReportedOnceAtTheLimit) {
    // Sound has no poster; the limit of 120 s is scaled down with the waits.
    hooks->timeScale = 0.005;
    const auto tone = fixtures->get("tone.wav", joined(sineInput(44100, 1), Arguments{"-c:a", "pcm_s16le"}));
    auto editor = launch({"lumivane", "--open", emptyProject().string(), "--import-test", tone.string()});
    ASSERT_TRUE(untilChecksEnded(*editor));
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("IMPORT imported ")) << lines[0];
    EXPECT_EQ(lines.back(), "IMPORT poster never\n");
    EXPECT_EQ(count("IMPORT poster never\n"), 1u);
    // Together with the count above, this shows that the "never" line is the only poster line.
    EXPECT_EQ(countStarting("IMPORT poster "), 1u);
}

TEST_F(ImportCheckTest, ToTimelinePlacesTheLinkedPairAtZeroInOneUndoStepAlsoWithoutTracks) {
    for (const bool tracks : {true, false}) {
        SCOPED_TRACE(tracks ? "default tracks" : "no tracks");
        lines.clear();
        auto editor = launch({"lumivane", "--open", emptyProject(tracks).string(), "--import-test", movie().string(),
                              "--to-timeline"});
        ASSERT_TRUE(untilChecksEnded(*editor));
        const Project& project = editor->project();
        ASSERT_EQ(project.clips.size(), 2u);
        ASSERT_FALSE(project.videoTracks.empty());
        ASSERT_FALSE(project.audioTracks.empty());
        // The order of the two clips isn't relied on: the pair is sorted by the kind of the first.
        // Two clips of one kind would still fail the kind checks below.
        const Clip& picture = project.clips[0].kind == ClipKind::video ? project.clips[0] : project.clips[1];
        const Clip& sound = project.clips[0].kind == ClipKind::video ? project.clips[1] : project.clips[0];
        EXPECT_EQ(picture.kind, ClipKind::video);
        EXPECT_EQ(sound.kind, ClipKind::audio);
        EXPECT_EQ(picture.trackID, project.videoTracks[0].id);
        EXPECT_EQ(sound.trackID, project.audioTracks[0].id);
        EXPECT_EQ(picture.start, 0);
        EXPECT_EQ(sound.start, 0);
        // Two empty links would compare equal, so the link must be set before the comparison means
        // anything.
        EXPECT_TRUE(picture.linkID && picture.linkID == sound.linkID);
        // One step also in the round without tracks, so creating the tracks and placing the clips
        // are undone together.
        EXPECT_EQ(editor->history().undoStack().size(), 1u);
        EXPECT_EQ(editor->selection(), (UuidSet{picture.id, sound.id}));
        EXPECT_TRUE(lines[0].starts_with("IMPORT imported "));
    }
}

TEST_F(ImportCheckTest, QueuedExportsRunInOrderToA4KHevcFileAndASoundFile) {
    // A 0.5 s 16:9 clip with sound, on a 1920 × 1080 canvas.
    const Project project = movieProject(0.5);
    const auto file = home / "Short.lumi";
    ASSERT_TRUE(writeProjectFile(file, project, SavedDocument::Style::document).ok());
    const auto out = home / "out";
    fs::create_directory(out);

    // As the last argument the switch counts as absent.
    auto skipped = launch({"lumivane", "--open", file.string(), "--queue-exports"});
    ASSERT_TRUE(untilLaunched(*skipped));
    // Without a folder after it the switch queues nothing, and the launch still completes.
    EXPECT_TRUE(skipped->exports().items().empty());

    auto editor = launch({"lumivane", "--open", file.string(), "--queue-exports", out.string()});
    ASSERT_TRUE(untilLaunched(*editor));
    // A reference to the queue's own list, so the statuses read further down are the current ones.
    const auto& items = editor->exports().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].url, out / "queued_4k.mp4");
    EXPECT_EQ(items[0].settings, queuedVideoSettings());
    EXPECT_EQ(items[1].url, out / "queued.wav");
    EXPECT_EQ(items[1].settings, queuedSoundSettings());
    // The second export still waits when the launch has ended, so the launch doesn't hold on for
    // the exports, and they don't run side by side.
    EXPECT_EQ(items[1].status.kind, ExportQueue::Status::Kind::waiting);
    EXPECT_EQ(queuedVideoSettings().height, 2160);
    EXPECT_EQ(queuedVideoSettings().codec, ExportSettings::Codec::hevc);
    EXPECT_EQ(queuedSoundSettings().format, ExportSettings::Format::wav);
    // A sound file has no picture, so its settings leave the height unset.
    EXPECT_FALSE(queuedSoundSettings().height);

    ASSERT_TRUE(runUntil(
        [&] {
            // The size is compared first because all_of is true for an empty list, which would end
            // the wait with nothing exported.
            return editor->exports().items().size() == 2 &&
                   std::all_of(items.begin(), items.end(), [](const auto& item) { return item.status.finished(); });
        },
        300000));
    // finished() only ends the wait; the kind tells whether the export succeeded, and the message
    // is printed if it didn't.
    for (const auto& item : items) EXPECT_EQ(item.status.kind, ExportQueue::Status::Kind::done) << item.status.message;

    const auto video = av::probeMediaFile((out / "queued_4k.mp4").string());
    ASSERT_TRUE(video.ok());
    const auto picture = std::find_if(video->tracks.begin(), video->tracks.end(),
                                      [](const av::TrackInfo& t) { return t.type == av::TrackType::video; });
    // Stops here if there is no video track, because the lines below dereference the iterator.
    ASSERT_NE(picture, video->tracks.end());
    EXPECT_EQ(picture->codecName, "hevc");
    // The height of 2160 is twice the canvas's 1080, so the width doubles as well: 1920 × 2 =
    // 3840.
    EXPECT_EQ(picture->naturalWidth, 3840);
    EXPECT_EQ(picture->naturalHeight, 2160);
    const auto sound = av::probeMediaFile((out / "queued.wav").string());
    ASSERT_TRUE(sound.ok());
    EXPECT_EQ(sound->formatName, "wav");
    // The container name alone doesn't prove that sound was written, so an audio track is required
    // too.
    EXPECT_TRUE(std::any_of(sound->tracks.begin(), sound->tracks.end(),
                            [](const av::TrackInfo& t) { return t.type == av::TrackType::audio; }));
}

}  // namespace
}  // namespace lumivane::testsupport
