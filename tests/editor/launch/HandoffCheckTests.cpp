// The hand-off check of scripted runs ("--handoff-test" and its variants), and the scripted-run state it
// keeps after the chain: its edits stay out of the "--open" file.
#include <regex>

#include "analysis/Transcripts.h"
#include "editor/launch/HandoffCheck.h"
#include "editor/launch/LaunchTestSupport.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {
namespace {

namespace fs = std::filesystem;

class HandoffCheckTest : public LaunchMediaTest {
protected:
    // Runs the check on the movie in a project of its own, with the variants; the editor when it has
    // reported.
    std::unique_ptr<EditorModel> handoff(const fs::path& media, std::vector<std::string> variants, bool tracks = true) {
        lines.clear();
        std::vector<std::string> arguments{"lumivane", "--open", emptyProject(tracks).string(), "--handoff-test",
                                           media.string()};
        arguments.insert(arguments.end(), variants.begin(), variants.end());
        auto editor = launch(arguments);
        tickAt60Hz(*editor);
        EXPECT_TRUE(untilChecksEnded(*editor));
        EXPECT_FALSE(lines.empty());
        return editor;
    }

    std::string handoffLine() const {
        for (const std::string& line : lines)
            if (line.starts_with("HANDOFF ")) return line;
        return {};
    }

    static std::size_t undoSteps(const EditorModel& editor) { return editor.history().undoStack().size(); }
};

TEST(HandoffMotion, LongestStillAndDrift) {
    struct Case {
        const char* name;
        PlayheadSamples samples;
        double still;
        double drift;
    };
    const Case cases[] = {
        // The main thread was held the whole window: still throughout, no drift.
        {"no sample", {}, 3.0, 0},
        {"one sample", {{1.0, 0.5}}, 0, 0},
        {"steady", {{1.0, 0.5}, {1.1, 0.6}, {1.2, 0.7}}, 0, 0},
        // Stands still from 1.1 to 1.4, then runs on; ends 0.1 s behind the clock.
        {"stall", {{1.0, 0.5}, {1.1, 0.6}, {1.2, 0.6}, {1.4, 0.6}, {1.5, 0.9}}, 0.3, -0.1},
        // A loop wrap counts as not advancing.
        {"wrap", {{1.0, 1.9}, {1.1, 0.5}, {1.2, 0.6}}, 0.1, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HandoffMotion motion = handoffMotion(c.samples, 3.0);
        EXPECT_NEAR(motion.longestStill, c.still, 1e-9);
        EXPECT_NEAR(motion.drift, c.drift, 1e-9);
    }
}

TEST_F(HandoffCheckTest, WithoutChangesNoUndoStepIsAddedWhilePlaying) {
    auto editor = handoff(movie(2.5), {"--handoff-none"});
    static const std::regex form(R"(HANDOFF longest still -?\d+ ms, drift -?\d+ ms, playing=(yes|no) len=2\.5, moves 0, )"
                                 R"(longest between viewer frames \d+ ms, backward \d+\n)");
    EXPECT_TRUE(std::regex_match(handoffLine(), form)) << handoffLine();
    EXPECT_EQ(undoSteps(*editor), 1u);  // the two copies, laid out
    EXPECT_EQ(editor->project().clips.size(), 4u);
}

TEST_F(HandoffCheckTest, ThreeMovesPutTheSecondCopyOneAndAHalfSecondsLater) {
    const auto media = movie(6);
    auto editor = handoff(media, {});
    EXPECT_NE(handoffLine().find(" len=4.0, moves 3, "), std::string::npos) << handoffLine();
    EXPECT_EQ(undoSteps(*editor), 4u);
    const Project& project = editor->project();
    ASSERT_EQ(project.clips.size(), 4u);
    ASSERT_EQ(project.assets.size(), 1u);
    const double second = project.assets[0].endSecond + 1.5;
    int first = 0, moved = 0;
    for (const Clip& clip : project.clips) {
        if (clip.start == 0) ++first;
        if (std::abs(clip.start - second) < 1e-9) ++moved;
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(moved, 2);
}

TEST_F(HandoffCheckTest, TrackMovesChangeTheProjectOnceAndCountThreeAlsoWithOneTrackOfEachKind) {
    auto editor = handoff(movie(2.5), {"--handoff-track"});
    EXPECT_NE(handoffLine().find(" moves 3, "), std::string::npos) << handoffLine();
    EXPECT_EQ(undoSteps(*editor), 2u);
    const Project& project = editor->project();
    for (const Clip& clip : project.clips) {
        if (clip.start == 0) continue;
        EXPECT_EQ(clip.trackID, clip.kind == ClipKind::audio ? project.audioTracks[1].id : project.videoTracks[1].id);
    }

    // A project without tracks: the layout makes one track of each kind; the moves find no second track.
    auto trackless = handoff(movie(2.5), {"--handoff-track"}, false);
    EXPECT_NE(handoffLine().find(" moves 3, "), std::string::npos) << handoffLine();
    EXPECT_EQ(trackless->project().videoTracks.size(), 1u);
    EXPECT_EQ(trackless->project().audioTracks.size(), 1u);
    EXPECT_EQ(trackless->project().clips.size(), 4u);
    EXPECT_EQ(undoSteps(*trackless), 1u);
}

TEST_F(HandoffCheckTest, MuteGoesOnThenOffBeforeTheReport) {
    auto editor = handoff(movie(2.5), {"--handoff-mute", "--handoff-none"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "MUTE on\n");
    EXPECT_EQ(lines[1], "MUTE off\n");
    EXPECT_TRUE(lines[2].starts_with("HANDOFF "));
    EXPECT_FALSE(editor->project().audioTracks[0].muted);
    EXPECT_EQ(undoSteps(*editor), 3u);
}

TEST_F(HandoffCheckTest, LoopSetsTheRangeWithoutAnUndoStep) {
    auto editor = handoff(movie(2.5), {"--handoff-loop", "--handoff-none"});
    EXPECT_TRUE(editor->loop());
    EXPECT_EQ(editor->project().inPoint, 0.5);
    EXPECT_EQ(editor->project().outPoint, 2.0);
    EXPECT_EQ(undoSteps(*editor), 1u);
    EXPECT_TRUE(handoffLine().starts_with("HANDOFF "));
}

TEST_F(HandoffCheckTest, CaptionsAreCountedFirst) {
    // A transcript of two phrases, as if the file had been transcribed before.
    const auto media = movie(2.5);
    Transcript heard;
    heard.language = "en-US";
    heard.words = {{0.2, 0.5, "hello"}, {0.5, 0.9, "there"}, {1.6, 2.0, "good"}, {2.0, 2.3, "bye"}};
    Transcripts::shared().save(heard, media.string());
    handoff(media, {"--handoff-captions", "--handoff-none"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CAPTIONS 4\n");  // two phrases in each copy
    EXPECT_TRUE(lines[1].starts_with("HANDOFF "));
}

TEST_F(HandoffCheckTest, TheChecksEditsNeverReachTheOpenedFile) {
    // Autosave is on; the check and its moves come after the chain has ended.
    const auto file = projectFile(10);
    const std::string stored = bytesOf(file);
    auto editor =
        launch({"lumivane", "--open", file.string(), "--reverse-first", "--handoff-test", movie(2.5).string()});
    tickAt60Hz(*editor);
    ASSERT_TRUE(untilChecksEnded(*editor));
    ASSERT_FALSE(handoffLine().empty());
    EXPECT_TRUE(editor->scriptedRun());
    for (int tick = 0; tick < 3; ++tick) {
        wallSeconds += 5;
        editor->autosaveTick();
    }
    EXPECT_EQ(bytesOf(file), stored);
    EXPECT_EQ(editor->project().clips.size(), 5u);  // the opened clip and the two copies of the movie
    EXPECT_FALSE(fs::exists(EditorModel::recoveryURL())) << "the run's edits go with it";

    // Save still writes the document.
    editor->save();
    EXPECT_NE(bytesOf(file), stored);
}

}  // namespace
}  // namespace lumivane::testsupport
