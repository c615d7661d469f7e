// Playback, history, saving and the assistant's automatic edit.
#include <gtest/gtest.h>

#include <QTimer>

#include <fstream>

#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

TEST(MCPPlaybackTools, PlaybackLiveAndOnADraft) {
    ToolFixture f;
    Sketch s(30);
    s.add(ClipKind::solid, s.v(1), 0, 10);
    f.load(s.project);
    // A time before the start is raised to 0.
    EXPECT_EQ(textOf(f.call("playback", {{"action", "seek"}, {"time", -3}})), "Playhead at 0.000s, paused.");
    // At 30 fps, 2.51234 is frame 75.37, which goes to frame 75, or 2.5 s.
    EXPECT_EQ(textOf(f.call("playback", {{"action", "seek"}, {"time", 2.51234}})), "Playhead at 2.500s, paused.")
        << "live, the editor puts the playhead on a frame";
    EXPECT_EQ(refusalOf(f.call("playback", {{"action", "rewind"}})), "action is play, pause or seek.");
    EXPECT_EQ(refusalOf(f.call("playback")), "action is play, pause or seek.");

    auto draft = MCPDraft::open(s.project, f.editor.get());
    const std::string drafted = "Playback is off while making a Magic edit; use get_frame to see the cut.";
    EXPECT_EQ(textOf(f.call("playback", {{"action", "seek"}, {"time", 2.51234}}, draft)), "Playhead at 2.512s. " + drafted);
    // A draft keeps the time exactly as given; only the text rounds it, to three places.
    EXPECT_EQ(draft->playhead, 2.51234);
    EXPECT_EQ(textOf(f.call("playback", {{"action", "play"}}, draft)), "Playhead at 2.512s. " + drafted);
    // On a draft a call without an action still gets the usual answer, where the live editor
    // refuses it.
    EXPECT_EQ(textOf(f.call("playback", {}, draft)), "Playhead at 2.512s. " + drafted);
    // A number written as a string is not taken as a time.
    EXPECT_EQ(refusalOf(f.call("playback", {{"action", "seek"}, {"time", "5"}}, draft)), "time is needed, in seconds.");
    EXPECT_EQ(f.editor->playhead, 2.5) << "the live playhead stays";
    EXPECT_EQ(jsonOf(f.call("get_project", {}, draft))["playhead"], 2.512);
    draft->close();
}

TEST(MCPPlaybackTools, HistoryUsesTheEditorsStepsOrTheDrafts) {
    ToolFixture f;
    Sketch s(30);
    s.add(ClipKind::solid, s.v(1), 0, 10);
    f.load(s.project);
    // Loading a project leaves nothing to undo.
    EXPECT_EQ(refusalOf(f.call("history", {{"action", "undo"}})), "Nothing to undo.");
    EXPECT_EQ(refusalOf(f.call("history", {{"action", "back"}})), "action is undo or redo.");
    ASSERT_TRUE(f.call("add_solid", {{"start", 20}}));
    // A new edit has just been made and nothing undone, so there is nothing to redo.
    EXPECT_EQ(refusalOf(f.call("history", {{"action", "redo"}})), "Nothing to redo.");
    EXPECT_EQ(textOf(f.call("history", {{"action", "undo"}})), "Done. 1 clips on the timeline.");
    EXPECT_EQ(textOf(f.call("history", {{"action", "redo"}})), "Done. 2 clips on the timeline.");

    // The sketch still has its one clip while the editor now has two, so the draft's counts cannot
    // come from the editor.
    auto draft = MCPDraft::open(s.project, f.editor.get());
    EXPECT_EQ(refusalOf(f.call("history", {{"action", "undo"}}, draft)), "Nothing to undo.");
    ASSERT_TRUE(f.call("add_solid", {{"start", 20}}, draft));
    // A copy of the edited project, so that redo can be compared with it as a whole and not just
    // by clip count.
    const Project edited = draft->project();
    EXPECT_EQ(textOf(f.call("history", {{"action", "undo"}}, draft)), "Done. 1 clips on the timeline.");
    EXPECT_EQ(textOf(f.call("history", {{"action", "redo"}}, draft)), "Done. 2 clips on the timeline.");
    EXPECT_EQ(draft->project(), edited);
    EXPECT_EQ(f.editor->project().clips.size(), 2u) << "the live editor is left alone";
    draft->close();
}

TEST(MCPPlaybackTools, SaveProjectWritesOrSaysWhyNot) {
    ToolFixture f;
    Sketch s(30);
    s.add(ClipKind::solid, s.v(1), 0, 10);
    f.load(s.project);
    EXPECT_EQ(refusalOf(f.call("save_project")),
              "This project has never been saved; ask the person to save it (File > Save).");
    const auto file = f.folder / "Film.lumi";
    f.editor->setFileURL(file);
    EXPECT_EQ(textOf(f.call("save_project")), "Saved.");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Mended: a failed write is an error, not "Saved.".
    const auto gone = f.folder / "gone" / "Lost.lumi";
    // The folder "gone" is never made in this test, so the write fails. The message gives the
    // file's name without its folders, then the system's reason.
    f.editor->setFileURL(gone);
    EXPECT_EQ(refusalOf(f.call("save_project")), "Couldn't save to Lost.lumi: No such file or directory.");
}

TEST(MCPPlaybackTools, AutoEditWaitsForTheAssistantOnBothSidesOfItsRun) {
    ToolFixture f;
    Sketch s(30);
    s.add(ClipKind::solid, s.v(1), 0, 10);
    f.load(s.project);
    // Mended: a run that did not start is a refusal, not a wait for nothing, and it says why.
    f.seams.startMagicRun = [](EditorModel&) -> std::optional<std::string> { return "there's no footage to cut from."; };
    // The start function returns the reason a run did not start, and the tool puts it after its
    // own words; an empty optional means the run started.
    EXPECT_EQ(refusalOf(f.call("auto_edit")), "The automatic edit didn't start: there's no footage to cut from.");

    bool startedWhileBusy = false;
    int runs = 0;
    f.seams.startMagicRun = [&](EditorModel& model) {
        startedWhileBusy = f.magic.busy();
        ++runs;
        f.magic.setBusy(true);
        // The run edits and ends a little later.
        QTimer::singleShot(150, [&] {
            // Clearing the clips marks the project, so the answer shows whether it was read before
            // or after the run.
            model.commit([](Project& p) { p.clips.clear(); });
            f.magic.setBusy(false);
        });
        return std::optional<std::string>();
    };
    f.magic.setBusy(true);  // another run is still going
    // Qt timers fire only while events are processed, so the call has to keep the event loop
    // running as it waits. It waits about 100 ms for the other run and then 150 ms for its own.
    QTimer::singleShot(100, [&] { f.magic.setBusy(false); });
    const auto out = jsonOf(f.call("auto_edit"));
    EXPECT_EQ(runs, 1);
    // The flag is false from the outset and would pass if no run started, so the count above is
    // needed too.
    EXPECT_FALSE(startedWhileBusy);
    EXPECT_TRUE(out["clips"].empty()) << "the project after the run";
    EXPECT_EQ(out["name"], "Untitled");
}

}  // namespace
}  // namespace lumivane
