// Commits, undo and redo, and live edits.
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "model/SavedDocument.h"
#include "render/TitleText.h"

#include <nlohmann/json.hpp>

namespace lumivane::testsupport {
namespace {

using EditorHistoryTest = EditorTest;

// Moves by an amount, not to a position, so calls add up: from a start of 0, n commits of 1 leave
// the clip at n, and the tests below read which state they are in off that number. The project
// must hold at least one clip.
void moveFirstClip(Project& p, double by) { p.clips.edit(0).start += by; }

TEST_F(EditorHistoryTest, ACommitThatChangesNothingRecordsNothing) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    editor->commit([](Project& p) { moveFirstClip(p, 1); });
    editor->undo();
    ASSERT_TRUE(editor->canRedo());
    const Date stamped = editor->lastEdit();
    // Moves the test's clock on, so that a fresh stamp would differ from the one kept above.
    wallSeconds += 10;

    // Made only after the load, the commit and the undo, so that their signals are not in the
    // count.
    SignalCount changes(editor.get(), &EditorModel::projectChanged);
    editor->commit([](Project&) {});
    // A change that normalisation takes away again: a start before 0 is held at 0.
    editor->commit([](Project& p) { p.clips.edit(0).start = -3; });
    // After the undo the clip stands at 0, and -3 is held at 0, so the second commit ends where it
    // began. The comparison has to be made on the normalised project: set against the raw -3 it
    // would see a change, record a step and empty redo.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(editor->history().undoStack().size(), 0u);
    EXPECT_TRUE(editor->canRedo());
    EXPECT_EQ(editor->lastEdit(), stamped);
}

TEST_F(EditorHistoryTest, ACommitNormalisesPublishesAndMarksDirty) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    const Project before = editor->project();
    editor->commit([](Project& p) {
        p.clips.edit(0).fadeIn = 50;  // longer than the clip
        p.clips.edit(0).start = 2;
    });
    EXPECT_EQ(editor->project().clips[0].start, 2);
    EXPECT_EQ(editor->project().clips[0].fadeIn, 10);
    EXPECT_TRUE(editor->isDirty());
    ASSERT_EQ(editor->history().undoStack().size(), 1u);
    // A step holds the whole project from before the change, not a difference, so one comparison
    // covers all its fields.
    EXPECT_EQ(editor->history().undoStack()[0], before);
    editor->undo();
    EXPECT_EQ(editor->project(), before);
}

// However a title's text comes (a document, a commit, a live edit), the editor keeps no more of it than
// a title keeps, and says so on standard error; a cut text given again changes nothing.
TEST_F(EditorHistoryTest, TitlesLongerThanATitleKeepsAreCutWhereverTheyComeFrom) {
    // 65536 + 34464 gives the 100000 characters named in the message. The tail uses another
    // letter, so that a cut at the wrong end or of the wrong length shows.
    const std::string kept(longestTitleText, 'w'), longer = kept + std::string(34464, 'x');
    const auto titleOf = [](const EditorModel& editor) { return editor.project().clips[0].text.string; };
    const auto clipID = [](const EditorModel& editor) { return editor.project().clips[0].id.string(); };
    auto editor = makeEditor();
    Project loaded = projectWithClip();
    loaded.clips.edit(0).kind = ClipKind::text;
    loaded.clips.edit(0).text.string = longer;

    ::testing::internal::CaptureStderr();
    editor->load(loaded, std::nullopt, false);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(titleOf(*editor), kept);
    // Compared whole, so the load must write this one line and nothing else to standard error.
    // Only one capture can be open at a time, which is why this one is read before the next
    // begins.
    EXPECT_EQ(said, "The title of clip " + clipID(*editor) +
                        " had 100000 characters; it keeps its first 65536, more than any frame shows.\n");

    // The loaded title is already cut to what is kept. Without a different text in between, the
    // long text would be cut to the same title and the next commit would be no change.
    editor->commit([](Project& p) { p.clips.edit(0).text.string = "Short"; });
    ::testing::internal::CaptureStderr();
    editor->commit([&](Project& p) { p.clips.edit(0).text.string = longer; });
    EXPECT_EQ(titleOf(*editor), kept);
    const std::size_t steps = editor->history().undoStack().size();
    editor->commit([&](Project& p) { p.clips.edit(0).text.string = longer; });
    EXPECT_EQ(editor->history().undoStack().size(), steps) << "the same cut text is no change";
    // One character more than before, 100001, so that the live edit's message can be told from the
    // commit's. The title it leaves is the same.
    editor->liveEdit(false, [&](Project& p) { p.clips.edit(0).text.string = longer + "y"; });
    EXPECT_EQ(titleOf(*editor), kept);
    said = ::testing::internal::GetCapturedStderr();
    // Searched rather than compared whole, because two commits and a live edit share this capture
    // and the test does not fix how many lines they write between them.
    EXPECT_NE(said.find(" had 100000 characters"), std::string::npos) << said;
    EXPECT_NE(said.find(" had 100001 characters"), std::string::npos) << said;
}

TEST_F(EditorHistoryTest, TheUndoStackKeepsTheLatest200Steps) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    // The commits store the states with starts 0 to 200, which is 201 of them, and leave the
    // project at 201. The limit drops the oldest, so the stack runs from 1 to 200.
    for (int i = 1; i <= 201; ++i) editor->commit([](Project& p) { moveFirstClip(p, 1); });
    EXPECT_EQ(editor->history().undoStack().size(), 200u);
    EXPECT_EQ(editor->history().undoStack().front().clips[0].start, 1);  // the state before the first is gone

    for (int i = 0; i < 200; ++i) editor->undo();
    EXPECT_EQ(editor->project().clips[0].start, 1);
    EXPECT_FALSE(editor->canUndo());
    // One undo more than there are steps. It must leave the project alone and also add nothing to
    // redo, or the sizes below would be 201.
    editor->undo();
    EXPECT_EQ(editor->project().clips[0].start, 1);
    EXPECT_EQ(editor->history().redoStack().size(), 200u);
    EXPECT_EQ(editor->history().redoKnown().size(), 200u);

    editor->redo();
    EXPECT_EQ(editor->project().clips[0].start, 2);
    // From 2 this goes to 3, a state the remaining redo steps do not follow from, so they go. The
    // sets in redoKnown match the redo steps one for one and have to be emptied with them.
    editor->commit([](Project& p) { moveFirstClip(p, 1); });
    EXPECT_FALSE(editor->canRedo());
    EXPECT_TRUE(editor->history().redoKnown().empty());
}

// A step stores the library along with the clips, but undo must not put that old library back
// whole: changes made to it since then did not come from the step. It takes the clips from the
// step and reconciles the media, folders and hidden paths with the current project.
TEST_F(EditorHistoryTest, UndoKeepsTheLibraryCurrent) {
    auto editor = makeEditor();
    Project p = projectWithClip();
    MediaAsset kept = assetAt("/m/kept.mov");
    MediaAsset gone = assetAt("/m/gone.mov");
    p.assets = {kept, gone};
    p.clips.edit(0).assetID = kept.id;
    p.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), "/m", std::nullopt, std::nullopt}};
    editor->load(p, std::nullopt, false);

    editor->commit([](Project& q) { moveFirstClip(q, 1); });
    // Outside the history: an import, a changed path, a file gone from disk, a request recorded,
    // a new followed folder and a hidden file.
    Project direct = editor->project();
    MediaAsset imported = assetAt("/n/new.mov");
    direct.assets.push_back(imported);
    direct.assets.edit(0).path = "/m/kept-moved.mov";
    direct.assets.removeIf([&](const MediaAsset& a) { return a.id == gone.id; });
    direct.magicHistory = SharedList<MagicHistory::Entry>{{"cut it", "local", Date{1}}};
    const MediaFolder followed{Uuid::random(), "/n", std::nullopt, std::nullopt};
    const MediaFolder empty{Uuid::random(), "/empty", std::nullopt, std::nullopt};
    direct.folders = SharedList<MediaFolder>{(*direct.folders)[0], followed, empty};
    // The first path lies in the followed folder /n, the second in no followed folder, so after
    // the undo only the first is left.
    direct.hiddenMedia = SharedList<std::string>{"/n/hidden.mov", "/elsewhere/x.mov"};
    editor->setProject(direct);
    // The step's stored project still lists this asset and the current one does not, which is also
    // how an asset deleted by the step itself would look. The set marks it as lost from disk, so
    // that undo does not bring it back like a deletion.
    editor->droppedFromDisk.insert(gone.id);
    editor->importingFolders.insert(empty.id);

    editor->undo();
    const Project& r = editor->project();
    EXPECT_EQ(r.clips[0].start, 0);
    ASSERT_EQ(r.assets.size(), 2u);  // gone stays gone: no clip uses it
    EXPECT_EQ(r.assets[0].path, "/m/kept-moved.mov");
    EXPECT_EQ(r.assets[1].id, imported.id);
    EXPECT_EQ(r.magicHistory, direct.magicHistory);
    ASSERT_TRUE(r.folders);
    ASSERT_EQ(r.folders->size(), 3u);  // /empty holds nothing but is being imported
    EXPECT_EQ((*r.folders)[1].path, "/n");
    EXPECT_EQ(r.hiddenMedia, (SharedList<std::string>{"/n/hidden.mov"}));
    // The set kept with the undone step names the assets it knew. The import is not among them,
    // and that lets a later redo tell new media from media the step removed.
    EXPECT_EQ(editor->history().redoKnown().back(), (UuidSet{kept.id, gone.id}));
}

TEST_F(EditorHistoryTest, UndoTakesBackWhatItsStepHidAndRedoHidesItAgain) {
    // Every way a step enters the history: a commit, a gesture, and a change folded into the last step.
    struct Case {
        const char* name;
        std::function<void(EditorModel&, const EditorModel::Change&)> step;
    };
    // The same change runs down each route, since each has to note what the step hid. The last one
    // commits a move first, because with no step to fold into, commitIntoLastStep acts as a plain
    // commit and would repeat the first case.
    const std::vector<Case> cases = {
        {"commit", [](EditorModel& e, const EditorModel::Change& c) { e.commit(c); }},
        {"gesture",
         [](EditorModel& e, const EditorModel::Change& c) {
             e.liveEdit(false, c);
             e.endLiveEdit();
         }},
        {"folded into the last step",
         [](EditorModel& e, const EditorModel::Change& c) {
             e.commit([](Project& p) { moveFirstClip(p, 1); });
             e.commitIntoLastStep(c);
         }},
    };
    // A set ignores order and repeats, which matters because the step adds /m/old.mov a second
    // time. A project with no hidden list counts as an empty one.
    auto hidden = [](const Project& p) {
        std::set<std::string> paths;
        if (p.hiddenMedia) paths.insert(p.hiddenMedia->begin(), p.hiddenMedia->end());
        return paths;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto editor = makeEditor();
        Project p = projectWithClip();
        p.assets = {assetAt("/m/a.mov"), assetAt("/m/B-roll/b.mov")};
        p.clips.edit(0).assetID = p.assets[0].id;
        p.folders = SharedList<MediaFolder>{MediaFolder{Uuid::random(), "/m", std::nullopt, std::nullopt}};
        p.hiddenMedia = SharedList<std::string>{"/m/old.mov"};
        editor->load(p, std::nullopt, false);

        c.step(*editor, [](Project& q) {
            q.assets.removeIf([](const MediaAsset& a) { return a.path == "/m/B-roll/b.mov"; });
            q.hiddenMedia->push_back("/m/B-roll");
            q.hiddenMedia->push_back("/m/old.mov");  // hidden already: not the step's
        });
        // Outside the history, after the step: a file hidden by other means.
        Project direct = editor->project();
        direct.hiddenMedia->push_back("/m/later.mov");
        editor->setProject(direct);

        editor->undo();
        // The step turned {old} into {old, B-roll}, and later.mov was added after it. Undo takes
        // away only what the step itself added, B-roll: restoring the stored list would lose
        // later.mov, and removing each path the step pushed would lose old.mov.
        EXPECT_EQ(hidden(editor->project()), (std::set<std::string>{"/m/old.mov", "/m/later.mov"}));
        EXPECT_EQ(editor->project().assets.size(), 2u);
        // Redo adds the step's own path to the current list rather than restoring a stored one, so
        // later.mov stays hidden here too.
        editor->redo();
        EXPECT_EQ(hidden(editor->project()), (std::set<std::string>{"/m/old.mov", "/m/B-roll", "/m/later.mov"}));
        // Redone, the step takes them back again at the next undo.
        editor->undo();
        EXPECT_EQ(hidden(editor->project()), (std::set<std::string>{"/m/old.mov", "/m/later.mov"}));
    }
}

TEST_F(EditorHistoryTest, UndoBringsBackDroppedMediaThatRestoredClipsUse) {
    auto editor = makeEditor();
    Project p = projectWithClip();
    MediaAsset used = assetAt("/m/used.mov");
    p.assets = {used};
    p.clips.edit(0).assetID = used.id;
    editor->load(p, std::nullopt, false);
    // Empties the timeline first, so that no clip uses the asset at the time it is dropped.
    editor->commit([](Project& q) { q.clips.clear(); });
    Project direct = editor->project();
    direct.assets.clear();
    editor->setProject(direct);
    editor->droppedFromDisk.insert(used.id);

    // Being marked as dropped is outweighed by use: the restored clip refers to the asset by id,
    // and without the entry it would point at nothing. The asset comes back from the step's stored
    // project.
    editor->undo();
    ASSERT_EQ(editor->project().assets.size(), 1u);
    EXPECT_EQ(editor->project().assets[0].id, used.id);
}

TEST_F(EditorHistoryTest, RedoKeepsNewMediaAndRemovesWhatTheStepRemoved) {
    auto editor = makeEditor();
    Project p = projectWithClip();
    MediaAsset a = assetAt("/m/a.mov");
    MediaAsset b = assetAt("/m/b.mov");
    p.assets = {a, b};
    editor->load(p, std::nullopt, false);
    // The step removes b (a library deletion is a commit).
    editor->commit([&](Project& q) { q.assets.removeIf([&](const MediaAsset& m) { return m.id == b.id; }); });
    editor->undo();
    ASSERT_EQ(editor->project().assets.size(), 2u);
    Project direct = editor->project();
    MediaAsset imported = assetAt("/m/c.mov");
    direct.assets.push_back(imported);
    editor->setProject(direct);

    // The step's result holds {a} and the library now holds {a, b, c}. Restoring the result would
    // lose c, and merging the two would keep b. The undone step knew b and left it out, so b goes;
    // it never knew c, so c stays.
    editor->redo();
    const Project& n = editor->project();
    ASSERT_EQ(n.assets.size(), 2u);
    EXPECT_EQ(n.assets[0].id, a.id);
    EXPECT_EQ(n.assets[1].id, imported.id);
}

TEST_F(EditorHistoryTest, RedoKeepsTheAssetsItsClipsUse) {
    auto editor = makeEditor();
    Project p = projectWithClip();
    editor->load(p, std::nullopt, false);
    MediaAsset used = assetAt("/m/used.mov");
    editor->commit([&](Project& q) {
        q.assets.push_back(used);
        q.clips.push_back(clipOn(q.videoTracks[1].id, 0, 3, used.id));
    });
    editor->undo();  // the asset stays in the library, no clip uses it
    // Its file then goes from a followed folder: the library drops it directly.
    Project direct = editor->project();
    direct.assets.clear();
    editor->setProject(direct);
    editor->droppedFromDisk.insert(used.id);

    // The counterpart of the undo case: the library no longer has the asset and it is marked as
    // dropped, but the clip that redo puts back needs it, so it returns with the clip.
    editor->redo();
    ASSERT_EQ(editor->project().clips.size(), 2u);
    ASSERT_EQ(editor->project().assets.size(), 1u);
    EXPECT_EQ(editor->project().assets[0].id, used.id);
}

TEST_F(EditorHistoryTest, CommitIntoLastStepFoldsIntoThePreviousStep) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    editor->commitIntoLastStep([](Project& p) { moveFirstClip(p, 1); });  // no step yet: a commit
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    editor->commit([](Project& p) { moveFirstClip(p, 1); });
    editor->undo();
    ASSERT_TRUE(editor->canRedo());
    // The two commits and the undo leave the clip at 1, one undo step holding 0 and one redo step.
    // Folding changes the project but pushes nothing, so that step still holds the state before
    // both changes. Redo is emptied as by a commit.
    editor->commitIntoLastStep([](Project& p) { p.clips.edit(0).gainDB = -6; });
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    EXPECT_FALSE(editor->canRedo());
    // One undo takes back the move and the gain together, as the step's stored state has neither.
    editor->undo();
    EXPECT_EQ(editor->project().clips[0].start, 0);
    EXPECT_EQ(editor->project().clips[0].gainDB, 0);
}

// --- Live edits ------------------------------------------------------------------------------------

TEST_F(EditorHistoryTest, AGestureIsOneUndoStep) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    // Fifty steps, the last setting -50 * 0.5 = -25. Each sets the gain outright, so the final
    // value does not depend on the steps before it.
    for (int i = 1; i <= 50; ++i) editor->liveEdit(false, [i](Project& p) { p.clips.edit(0).gainDB = -i * 0.5; });
    EXPECT_EQ(editor->project().clips[0].gainDB, -25);
    EXPECT_TRUE(editor->isDirty());
    EXPECT_TRUE(editor->history().undoStack().empty());
    // The stack is still empty, so the answer comes from the open gesture: canUndo has to count a
    // pending snapshot as something to undo.
    EXPECT_TRUE(editor->canUndo());
    editor->endLiveEdit();
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    editor->undo();
    EXPECT_EQ(editor->project().clips[0].gainDB, 0);
}

TEST_F(EditorHistoryTest, ALiveProjectKeepsTheFirstSnapshotAndCancelsBackToIt) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    const Project before = editor->project();
    Project other = before;
    other.clips.edit(0).start = 4;
    const Date stamped = editor->lastEdit();
    wallSeconds += 10;

    editor->setLiveProject(before, false);  // equal: nothing opens
    EXPECT_FALSE(editor->liveSnapshot());
    editor->setLiveProject(other, false);
    EXPECT_EQ(editor->project(), other);
    EXPECT_EQ(editor->liveSnapshot(), before);
    EXPECT_FALSE(editor->liveTimerArmed());
    // Unlike liveEdit, setLiveProject does not mark the document dirty here, though it does stamp
    // the edit time.
    EXPECT_FALSE(editor->isDirty());
    EXPECT_NE(editor->lastEdit(), stamped);
    EXPECT_TRUE(editor->history().undoStack().empty());

    // A further step keeps the snapshot from before the first.
    editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB = -6; });
    Project third = editor->project();
    third.clips.edit(0).start = 7;
    // Whether the gesture ends by itself is decided step by step: this one was opened without the
    // timer, and passing true now arms it.
    editor->setLiveProject(third, true);
    EXPECT_EQ(editor->liveSnapshot(), before);
    EXPECT_TRUE(editor->liveTimerArmed());
    // The gesture went from start 0 to 4, then gain -6, then start 7. Cancelling drops all of it,
    // not just the last step, because the snapshot is the one from before the first.
    editor->cancelLiveEdit();
    EXPECT_EQ(editor->project(), before);
    EXPECT_TRUE(editor->history().undoStack().empty());
}

TEST_F(EditorHistoryTest, AGestureBackWhereItStartedRecordsNothing) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    editor->liveEdit(false, [](Project& p) { moveFirstClip(p, 1); });
    // The project equals the snapshot again, yet the gesture stays open. Whether anything changed
    // is judged when it ends, so passing through the starting point midway does not close it.
    editor->liveEdit(false, [](Project& p) { moveFirstClip(p, -1); });
    EXPECT_TRUE(editor->canUndo());  // Undo is offered while a gesture is pending
    editor->undo();                  // records nothing and does nothing
    EXPECT_FALSE(editor->canUndo());
    EXPECT_EQ(editor->project().clips[0].start, 0);
}

TEST_F(EditorHistoryTest, ACommandDuringAGestureMakesTwoSteps) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB = -3; });
    // The commit has to close the open gesture before it applies its own change. The stack then
    // holds gain 0 and, above it, gain -3 with the clip unmoved, so the two can be undone one at a
    // time.
    editor->commit([](Project& p) { moveFirstClip(p, 2); });
    EXPECT_FALSE(editor->liveSnapshot());
    EXPECT_EQ(editor->history().undoStack().size(), 2u);
    editor->undo();
    EXPECT_EQ(editor->project().clips[0].gainDB, -3);
    editor->undo();
    EXPECT_EQ(editor->project().clips[0].gainDB, 0);
}

TEST_F(EditorHistoryTest, UndoDuringAGestureTakesTheGestureBack) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    editor->liveEdit(false, [](Project& p) { moveFirstClip(p, 1); });
    // Undo first ends the gesture, which records it as a step, and then takes that step back. That
    // is why it can be redone, whereas a cancelled gesture leaves nothing to redo.
    editor->undo();
    EXPECT_EQ(editor->project().clips[0].start, 0);
    EXPECT_TRUE(editor->canRedo());
}

TEST_F(EditorHistoryTest, CancellingRestoresTheSnapshotAndKeepsRedo) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    editor->commit([](Project& p) { moveFirstClip(p, 1); });
    editor->undo();
    const Project before = editor->project();
    editor->liveEdit(true, [](Project& p) { p.clips.edit(0).gainDB = -9; });
    EXPECT_TRUE(editor->liveTimerArmed());
    // An open gesture leaves the redo steps alone; they are emptied only when it is recorded.
    // Cancelling records nothing, so the step undone above can still be redone. The second cancel
    // finds no gesture and does nothing.
    editor->cancelLiveEdit();
    EXPECT_EQ(editor->project(), before);
    EXPECT_FALSE(editor->liveTimerArmed());
    EXPECT_TRUE(editor->canRedo());
    editor->cancelLiveEdit();
    EXPECT_EQ(editor->project(), before);
    EXPECT_TRUE(editor->history().undoStack().empty());
}

// The gesture's end is driven by hand through the editor's own timer, so that no test waits on the
// clock: each step that changes something gives the pause its whole length again, a step that changes
// nothing leaves it alone, and when the pause runs out the gesture is one undo step.
TEST_F(EditorHistoryTest, AnAutoEndingGestureEndsAfterAPauseAndNotBefore) {
    EditorSetup setup;
    // Far longer than the test runs, so the pause can end only where the test makes it. It has to
    // be set before the editor is made.
    setup.liveEditEndDelay = std::chrono::hours(1);
    auto editor = makeEditor({"lumivane"}, setup);
    editor->load(projectWithClip(), std::nullopt, false);
    // Found by its object name, so the name is part of what this test relies on.
    auto* pause = editor->findChild<QTimer*>(QStringLiteral("liveEditEnd"));
    ASSERT_TRUE(pause);

    editor->liveEdit(true, [](Project& p) { p.clips.edit(0).gainDB = -1; });
    ASSERT_TRUE(pause->isActive());
    EXPECT_EQ(pause->interval(), 3600 * 1000);
    // QTimer::start with a number also sets the interval, so the interval shows afterwards whether
    // the editor restarted the timer: 3600000 if it did, the number given here if it did not.
    pause->start(1000);  // as if the pause had almost run out
    editor->liveEdit(true, [](Project& p) { p.clips.edit(0).gainDB = -2; });
    EXPECT_EQ(pause->interval(), 3600 * 1000) << "a step postpones the end by the whole pause";
    EXPECT_TRUE(editor->liveSnapshot());

    pause->start(2000);
    editor->liveEdit(true, [](Project&) {});
    EXPECT_EQ(pause->interval(), 2000) << "a step that changes nothing restarted the pause";
    EXPECT_TRUE(editor->history().undoStack().empty());

    // A zero interval fires as soon as events are processed, so the 60000 is an upper limit and
    // not a wait.
    pause->start(0);  // the pause runs out
    ASSERT_TRUE(runUntil([&] { return !editor->liveSnapshot(); }, 60000));
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
    EXPECT_EQ(editor->history().undoStack()[0].clips[0].gainDB, 0);
    EXPECT_EQ(editor->project().clips[0].gainDB, -2);
}

TEST_F(EditorHistoryTest, EndingAGestureKeepsTheLimitAndEmptiesRedo) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    for (int i = 0; i < 201; ++i) editor->commit([](Project& p) { moveFirstClip(p, 1); });
    // The commits leave starts 1 to 200 on the stack and the project at 201. Ending the gesture
    // pushes that state, making 201 steps, so the oldest goes again and the front becomes 2.
    editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB = -4; });
    editor->endLiveEdit();
    EXPECT_EQ(editor->history().undoStack().size(), 200u);
    EXPECT_EQ(editor->history().undoStack().front().clips[0].start, 2);

    editor->undo();
    ASSERT_TRUE(editor->canRedo());
    editor->liveEdit(false, [](Project& p) { p.clips.edit(0).gainDB = -5; });
    editor->endLiveEdit();
    EXPECT_FALSE(editor->canRedo());
}

}  // namespace
}  // namespace lumivane::testsupport

namespace lumivane::testsupport {
namespace {

// A request is remembered in the document, with no undo step, and undoing an earlier step keeps it.
TEST_F(EditorHistoryTest, ARecordedRequestIsSavedWithoutAnUndoStep) {
    auto editor = makeEditor();
    editor->load(projectWithClip(), std::nullopt, false);
    editor->commit([](Project& p) { moveFirstClip(p, 1); });
    // The commit left the document dirty. Clearing the flag lets the check below show that the
    // request sets it by itself.
    editor->setIsDirty(false);
    const std::size_t steps = editor->history().undoStack().size();
    wallSeconds += 50;

    // The spaces and the line break around the text are trimmed before it is stored, and the tab
    // is stored by name.
    editor->recordMagicRequest("  make it punchy\n", MagicAgentTab::chatgpt);
    EXPECT_EQ(editor->history().undoStack().size(), steps);
    EXPECT_TRUE(editor->isDirty());
    EXPECT_EQ(editor->lastEdit(), Date{wallSeconds});
    ASSERT_EQ(editor->magicHistoryEntries().size(), 1u);
    EXPECT_EQ(editor->magicHistoryEntries()[0], (MagicHistory::Entry{"make it punchy", "chatgpt", Date{wallSeconds}}));

    const auto bytes = SavedDocument::write(editor->project(), SavedDocument::Style::document);
    ASSERT_TRUE(bytes);
    const auto saved = nlohmann::json::parse(*bytes);
    ASSERT_TRUE(saved["project"].contains("magicHistory"));
    // The date is written as a plain number, the same seconds as the test's clock.
    EXPECT_EQ(saved["project"]["magicHistory"][0]["date"], wallSeconds);
    EXPECT_EQ(saved["project"]["magicHistory"][0]["tab"], "chatgpt");

    // The step being undone was stored before the request was made, so its own history list lacks
    // it. The entry survives because undo carries the current list over.
    editor->undo();
    ASSERT_EQ(editor->magicHistoryEntries().size(), 1u);
    EXPECT_EQ(editor->magicHistoryEntries()[0].text, "make it punchy");

    // A blank request leaves the document alone.
    editor->setIsDirty(false);
    const Project before = editor->project();
    // Trimming leaves nothing, so no entry is made and the document is not marked dirty. The
    // comparison of whole projects also covers the request list.
    editor->recordMagicRequest(" \n ", MagicAgentTab::local);
    EXPECT_FALSE(editor->isDirty());
    EXPECT_EQ(editor->project(), before);
}

}  // namespace
}  // namespace lumivane::testsupport
