// The editing commands on a small project: each case checks the result and that the command made
// exactly one undo step (or none when nothing changes), and that Undo brings the project back.
#include <cmath>
#include <functional>
#include <string>

#include "editor/CommandCases.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "media/MediaStore.h"
#include "media/Waveform.h"
#include "model/MagicPlan.h"

namespace lumivane::testsupport {
namespace {

// V1  [A 0-4 (video, linked)][B 4-8]      [F 10-12 solid]
// V2  locked: [C 2-6]
// A1  [a 0-4 (sound of A)]
// A2  [D 0-5 audio]
struct Sample {
    Project project;
    MediaAsset media = assetAt("/m/interview.mov");
    // Copies of the clips' ids. They still match after an editor has loaded the project and in a
    // copy of the Sample, so the checks can look clips up by the names in the drawing above.
    Uuid A, B, C, F, a, D;

    // Needs a default Project with at least two video and two audio tracks, as it indexes tracks 0
    // and 1 of both kinds. Apart from the solid F, the clips read from the same 20 s asset.
    Sample() {
        media.endSecond = 20;
        media.hasAudio = true;
        project.assets = {media};
        project.videoTracks.edit(1).locked = true;
        // Sharing this id makes A and a partners: a command given one of them is expected to reach
        // the other.
        const Uuid link = Uuid::random();
        Clip clipA = clipOn(V1(), 0, 4, media.id);
        clipA.linkID = link;
        Clip clipB = clipOn(V1(), 4, 4, media.id);
        clipB.sourceStart = 4;
        Clip clipC = clipOn(project.videoTracks[1].id, 2, 4, media.id);
        Clip clipF = clipOn(V1(), 10, 2);
        clipF.kind = ClipKind::solid;
        Clip clipa = clipOn(A1(), 0, 4, media.id);
        clipa.kind = ClipKind::audio;
        clipa.linkID = link;
        Clip clipD = clipOn(project.audioTracks[1].id, 0, 5, media.id);
        clipD.kind = ClipKind::audio;
        A = clipA.id, B = clipB.id, C = clipC.id, F = clipF.id, a = clipa.id, D = clipD.id;
        project.clips = {clipA, clipB, clipC, clipF, clipa, clipD};
    }
    Uuid V1() const { return project.videoTracks[0].id; }
    Uuid A1() const { return project.audioTracks[0].id; }
};

// Looks a clip up for a check. A missing id records a failure and gives back an empty static clip,
// so the test goes on instead of dereferencing null. The reference is into p's clips, so it must
// not be kept across an edit.
const Clip& at(const Project& p, const Uuid& id) {
    const Clip* c = clip(p, id);
    if (c) return *c;
    ADD_FAILURE() << "no clip " << id.string();
    static const Clip none;
    return none;
}

void pick(EditorModel& e, std::initializer_list<Uuid> ids) { e.setSelection(UuidSet(ids)); }

// Clip A graded, as the state a command meets (no undo step).
void gradeA(EditorModel& e, const Sample& s) {
    e.commit([&](Project& p) { p.clips.editFirst([&](const Clip& c) { return c.id == s.A; })->grade = ColorGrade{.exposure = 1}; });
    // Drops the step the commit just made. The runner counts the whole undo stack, so a leftover
    // step would turn an expected 1 into 2.
    e.clearHistory();
}

// The command rows on the sample s, which must outlive them.
std::vector<CommandCase> commandCases(const Sample& s) {
    // Each row runs on a new editor, so rows don't build on one another. The runner takes its
    // snapshot after prepare, so a row that commits there must clear the history itself, and Undo
    // is compared with the prepared state. A row with 0 steps can go without a check, as the
    // runner compares the project anyway.
    return {
        {"SplitCutsEveryUnlockedClipUnderThePlayhead", [](EditorModel& e) { e.playhead = 2; },
         [](EditorModel& e) { e.splitAtPlayhead(); }, 1,
         [&s](EditorModel& e) {
             // Six clips plus three new right-hand parts make 9. A keeps its id on the left part,
             // now 0-2.
             EXPECT_EQ(e.project().clips.size(), 9u);  // A, a and D cut
             EXPECT_EQ(at(e.project(), s.A).duration, 2);
             EXPECT_EQ(at(e.project(), s.C).duration, 4);  // locked track
         }},
        {"SplitOfASelectedClipCutsItAndItsPartnerOnly",
         [&s](EditorModel& e) { e.playhead = 2, pick(e, {s.A}); },
         [](EditorModel& e) { e.splitAtPlayhead(); }, 1,
         [&s](EditorModel& e) {
             // A and its sound are cut, so 6 + 2 = 8. D is also under the playhead at 2, but the
             // selection keeps the split away from it.
             EXPECT_EQ(e.project().clips.size(), 8u);
             EXPECT_EQ(at(e.project(), s.a).duration, 2);
             EXPECT_EQ(at(e.project(), s.D).duration, 5);
         }},
        {"SplitOnAClipEdgeLeavesThatClip", [](EditorModel& e) { e.playhead = 4; },
         [](EditorModel& e) { e.splitAtPlayhead(); }, 1,
         [&s](EditorModel& e) {
             // At 4, A and a end and B begins, so they have nothing to divide, and C is locked. D
             // (0-5) becomes 0-4 and 4-5, which makes 6 + 1 = 7.
             EXPECT_EQ(e.project().clips.size(), 7u);  // D only
             EXPECT_EQ(at(e.project(), s.D).duration, 4);
         }},
        {"BladeCutsTheClipWithItsPartner", nullptr, [&s](EditorModel& e) { e.bladeClip(s.a, 1); }, 1,
         [&s](EditorModel& e) {
             // The cut was asked for on the sound and the picture follows. Cutting 0-4 at 1 gives
             // parts of 1 s and 3 s, so a duration of 1 also shows that the earlier part keeps the
             // id.
             EXPECT_EQ(at(e.project(), s.A).duration, 1);
             EXPECT_EQ(at(e.project(), s.a).duration, 1);
         }},
        {"DissolveGoesOnTheClipAfterThePickedCut", [&s](EditorModel& e) { pick(e, {s.A}); },
         [](EditorModel& e) { e.addDissolve(); }, 1,
         [&s](EditorModel& e) {
             // The cut is the one at 4, where A meets B. A transition is stored on the clip it
             // leads into, so B changes although A was picked.
             EXPECT_EQ(at(e.project(), s.B).transitionIn, (Transition{TransitionKind::dissolve, 0.5}));
         }},
        {"DissolveKeepsAnExistingTransition",
         [&s](EditorModel& e) {
             e.commit([&](Project& p) { p.clips.editFirst([&](const Clip& c) { return c.id == s.B; })->transitionIn =
                                            Transition{TransitionKind::wipe, 1.5}; });
             e.clearHistory();
             pick(e, {s.B});
         },
         [](EditorModel& e) { e.addDissolve(); }, 0,
         [&s](EditorModel& e) {
             EXPECT_EQ(at(e.project(), s.B).transitionIn, (Transition{TransitionKind::wipe, 1.5}));
         }},
        {"DetachAudioUnlinksThePair", [&s](EditorModel& e) { pick(e, {s.A}); },
         [](EditorModel& e) { e.detachAudio(); }, 1,
         [&s](EditorModel& e) {
             EXPECT_FALSE(at(e.project(), s.A).linkID);
             EXPECT_FALSE(at(e.project(), s.a).linkID);
         }},
        {"FreezeFrameMovesTheRestOfItsTracksAndIsSelected",
         [&s](EditorModel& e) { e.playhead = 1, pick(e, {s.A}); },
         [](EditorModel& e) { e.freezeFrame(2); }, 1,
         [&s](EditorModel& e) {
             // Stops before begin() is dereferenced on an empty selection. The ASSERT returns from
             // this lambda only; the runner still goes on to the undo comparison.
             ASSERT_EQ(e.selection().size(), 1u);
             const Clip& f = at(e.project(), *e.selection().begin());
             EXPECT_TRUE(f.isFreeze());
             // A is cut at 1 and 2 s of still go in there: B moves from 4 to 6 and F from 10 to
             // 12. The still's source position is the source second that A shows at the playhead,
             // 1.
             EXPECT_EQ(f.start, 1);
             EXPECT_EQ(f.duration, 2);
             EXPECT_EQ(f.sourceStart, 1);
             EXPECT_EQ(at(e.project(), s.B).start, 6);
             EXPECT_EQ(at(e.project(), s.F).start, 12);
             EXPECT_EQ(at(e.project(), s.a).duration, 1);
             EXPECT_EQ(at(e.project(), s.D).start, 0);  // another track
         }},
        {"FreezeFrameWithoutAVideoUnderThePlayheadDoesNothing",
         [&s](EditorModel& e) { e.playhead = 9, pick(e, {s.A}); },
         [](EditorModel& e) { e.freezeFrame(2); }, 0, nullptr},
        {"ReverseMirrorsTheClipAndItsSound", [&s](EditorModel& e) { pick(e, {s.A}); },
         [](EditorModel& e) { e.reverse(); }, 1,
         [&s](EditorModel& e) {
             EXPECT_TRUE(at(e.project(), s.A).reversed.value_or(false));
             // Mirrored, the stretch is measured from the far end of the 20 s source: A used 0-4,
             // so it now starts at 20 - 4 = 16.
             EXPECT_EQ(at(e.project(), s.A).sourceStart, 16);
             EXPECT_TRUE(at(e.project(), s.a).reversed.value_or(false));
             EXPECT_FALSE(at(e.project(), s.B).reversed);
         }},
        {"PasteGradeGivesTheCopiedGrade",
         [&s](EditorModel& e) {
             gradeA(e, s);
             pick(e, {s.A, s.a});  // the sound takes no grade
             EXPECT_TRUE(e.canCopyGrade());
             // Comes after the history was cleared and must add no step of its own, or the row
             // would count 2.
             e.copyGrade();
             pick(e, {s.B, s.C});  // C is locked
         },
         [](EditorModel& e) { e.pasteGrade(); }, 1,
         [&s](EditorModel& e) {
             EXPECT_EQ(at(e.project(), s.B).grade, (ColorGrade{.exposure = 1}));
             EXPECT_FALSE(at(e.project(), s.C).grade);
         }},
        {"PastingACopiedAbsentGradeRemovesGrades",
         [&s](EditorModel& e) {
             gradeA(e, s);
             pick(e, {s.B});
             // B has no grade, and the copy remembers that absence. Pasting it then takes away the
             // grade that gradeA put on A.
             e.copyGrade();
             pick(e, {s.A});
         },
         [](EditorModel& e) { e.pasteGrade(); }, 1,
         [&s](EditorModel& e) { EXPECT_FALSE(at(e.project(), s.A).grade); }},
        {"DeleteTakesThePartnerAlong", [&s](EditorModel& e) { pick(e, {s.a}); },
         [](EditorModel& e) { e.deleteSelection(false); }, 1,
         [&s](EditorModel& e) {
             EXPECT_FALSE(e.clipExists(s.A));
             EXPECT_FALSE(e.clipExists(s.a));
             // Without the ripple flag the space at 0-4 stays empty and B keeps its start; the
             // next row passes true and expects B at 0.
             EXPECT_EQ(at(e.project(), s.B).start, 4);
         }},
        {"RippleDeleteClosesTheSpace", [&s](EditorModel& e) { pick(e, {s.A}); },
         [](EditorModel& e) { e.deleteSelection(true); }, 1,
         [&s](EditorModel& e) { EXPECT_EQ(at(e.project(), s.B).start, 0); }},
        {"DeleteWithLibraryItemsPickedLeavesTheTimeline",
         [&s](EditorModel& e) {
             pick(e, {s.A});
             e.setMediaSelection({s.media.id});
         },
         [](EditorModel& e) { e.deleteSelection(false); }, 0, nullptr},
        {"RippleTrimStartRemovesUpToThePlayheadAndSeeksThere", [](EditorModel& e) { e.playhead = 1; },
         [](EditorModel& e) { e.rippleTrimToPlayhead(true); }, 1,
         [&s](EditorModel& e) {
             // What was at 1 s now begins at 0 on every unlocked track.
             const Clip* rest = e.project().clips.find([&](const Clip& c) { return c.trackID == s.V1() && c.start == 0; });
             // The part is looked up by track and start, so the check doesn't depend on which part
             // of A kept the id. The next lines read through the pointer, hence ASSERT.
             ASSERT_TRUE(rest);
             // The range 0-1 is taken out: A's 4 s leave 3 s that begin at source second 1, and B
             // moves from 4 to 3.
             EXPECT_EQ(rest->duration, 3);
             EXPECT_EQ(rest->sourceStart, 1);
             EXPECT_EQ(at(e.project(), s.B).start, 3);
             EXPECT_EQ(at(e.project(), s.C).start, 2);  // locked track
             EXPECT_EQ(e.playhead, 0);
         }},
        {"RippleTrimEndRemovesUpToTheNearestEnd", [](EditorModel& e) { e.playhead = 3; },
         [](EditorModel& e) { e.rippleTrimToPlayhead(false); }, 1,
         [&s](EditorModel& e) {
             // From 3 the nearest end on an unlocked track is 4, where A and a stop, so 3-4 goes.
             // D loses its middle: 0-3 stays and 4-5 moves to 3 as a clip of its own, which makes
             // 6 + 1 = 7.
             EXPECT_EQ(at(e.project(), s.A).duration, 3);
             EXPECT_EQ(at(e.project(), s.D).duration, 3);  // its last second follows at 3
             EXPECT_EQ(e.project().clips.size(), 7u);
             EXPECT_EQ(at(e.project(), s.B).start, 3);
             EXPECT_EQ(e.playhead, 3);
         }},
        {"RippleTrimOfLessThanHalfAFrameDoesNothing", [](EditorModel& e) { e.playhead = 0.01; },
         [](EditorModel& e) { e.rippleTrimToPlayhead(true); }, 0, nullptr},
        {"CloseAllGapsOfTheSelectedTracks", [&s](EditorModel& e) { pick(e, {s.F}); },
         [](EditorModel& e) { e.closeAllGaps(e.gapTracks()); }, 1,
         [&s](EditorModel& e) { EXPECT_EQ(at(e.project(), s.F).start, 8); }},
        {"AddTrack", nullptr, [](EditorModel& e) { e.addTrack(TrackKind::audio); }, 1,
         [](EditorModel& e) { EXPECT_EQ(e.project().audioTracks.size(), 3u); }},
        {"DeleteTrackThatDoesNotExistDoesNothing", nullptr,
         [](EditorModel& e) { e.deleteTrack(Uuid::random()); }, 0, nullptr},
        {"DuckingOnATrackThatDoesNotExistDoesNothing", nullptr,
         [&s](EditorModel& e) { e.setDucking(Uuid::random(), s.A1(), -20.0); }, 0, nullptr},
        {"DeleteGapClosesTheGapAtTheTime", nullptr,
         [&s](EditorModel& e) { e.deleteGap(s.V1(), 9); }, 1,
         [&s](EditorModel& e) { EXPECT_EQ(at(e.project(), s.F).start, 8); }},
        {"SetOutAtTheInPointClearsIt",
         [](EditorModel& e) {
             e.commitSetIn(2);
             e.clearHistory();
         },
         [](EditorModel& e) { e.commitSetOut(2); }, 1,
         [](EditorModel& e) {
             // In and out both at 2 would enclose no time. The mark set last stays and the older
             // one goes; the next row expects the same when the in point lands after the out
             // point.
             EXPECT_FALSE(e.project().inPoint);
             EXPECT_EQ(e.project().outPoint, 2);
         }},
        {"SetInAfterTheOutPointClearsIt",
         [](EditorModel& e) {
             e.commitSetOut(2);
             e.clearHistory();
         },
         [](EditorModel& e) { e.commitSetIn(3); }, 1,
         [](EditorModel& e) {
             EXPECT_EQ(e.project().inPoint, 3);
             EXPECT_FALSE(e.project().outPoint);
         }},
        {"ClearInOutWithNeitherSetDoesNothing", nullptr, [](EditorModel& e) { e.clearInOut(); }, 0, nullptr},
        {"SpeedIsHeldWithinItsLimits", [&s](EditorModel& e) { pick(e, {s.A}); },
         [](EditorModel& e) { e.setSpeed(250); }, 1,
         [&s](EditorModel& e) {
             // 250 is brought down to the upper limit of 100, and the linked sound gets the same
             // held value.
             EXPECT_EQ(at(e.project(), s.A).speed, 100);
             EXPECT_EQ(at(e.project(), s.a).speed, 100);
         }},
        {"ResetSpeedAndVolume",
         [&s](EditorModel& e) {
             pick(e, {s.A});
             e.setSpeed(2);
             e.commit([&](Project& p) { p.clips.editFirst([&](const Clip& c) { return c.id == s.a; })->gainDB = -6; });
             e.clearHistory();
         },
         [&s](EditorModel& e) { e.resetSpeedAndVolume({s.a}); }, 1,
         [&s](EditorModel& e) {
             // The reset was asked for on a alone, yet A follows as its partner and again lasts
             // its 4 s at speed 1.
             EXPECT_EQ(at(e.project(), s.A).speed, 1);
             EXPECT_EQ(at(e.project(), s.A).duration, 4);
             EXPECT_EQ(at(e.project(), s.a).gainDB, 0);
         }},
        {"AddCaptionsCaptionsTheSoundOfThePickedVideo", [&s](EditorModel& e) { pick(e, {s.A}); },
         [](EditorModel& e) { e.toggleCaptions(); }, 1,
         [&s](EditorModel& e) {
             EXPECT_TRUE(e.project().captions);
             // The flag goes on the sound, not on the picked picture. The command's title follows
             // the new state and now offers the opposite.
             EXPECT_TRUE(at(e.project(), s.a).isCaptioned());
             EXPECT_FALSE(at(e.project(), s.A).captioned);
             EXPECT_EQ(e.captionsCommandTitle(), "Remove Captions");
         }},
        {"EvenOutLevelsBringsEveryAudioClipToTheTarget",
         [&s](EditorModel& e) {
             auto waveform = std::make_shared<Waveform>();
             waveform->peaks.assign(4000, 0.05f);  // -26.02 dB over 20 s
             // a and D both use this media, so one waveform serves both. Peaks at -26.02 dB raised
             // by 6 dB come to about -20 dB.
             e.media().waveforms[s.media.id] = waveform;
         },
         [](EditorModel& e) { e.evenOutAudioLevels(); }, 1,
         [&s](EditorModel& e) {
             EXPECT_EQ(at(e.project(), s.a).gainDB, 6);
             EXPECT_EQ(at(e.project(), s.D).gainDB, 6);
             EXPECT_EQ(at(e.project(), s.A).gainDB, 0);  // pictures are never touched
         }},
        {"EvenOutLevelsWithoutWaveformsDoesNothing", nullptr,
         [](EditorModel& e) { e.evenOutAudioLevels(); }, 0, nullptr},
    };
}

using EditingCommandTest = EditorTest;

TEST_F(EditingCommandTest, EachCommandMakesItsChangeInOneUndoStep) {
    const Sample sample;
    runCommandCases([this] { return makeEditor(); }, sample.project, commandCases(sample));
}

TEST_F(EditingCommandTest, APlanStartsFromItsBaseYetKeepsTheLibraryAndRequestHistory) {
    const Sample s;
    auto editor = makeEditor();
    editor->load(s.project, std::nullopt, false);
    // The plan holds its own copy of the project as it is now, with B present and F at 10. Its
    // task changes the project it is handed, not the editor.
    MagicPlan plan{editor->project(), {}};
    plan.tasks.push_back({MagicEdit::change("Move", [&](Project& p) {
                              p.clips.editFirst([&](const Clip& c) { return c.id == s.F; })->start = 14;
                          }),
                          {}, 0});

    // Since the plan began: an edit, an import and a recorded request.
    editor->commitDeleteClips({s.B}, false);
    Project library = editor->project();
    const MediaAsset imported = assetAt("/m/new.mov");
    library.assets.push_back(imported);
    library.magicHistory = SharedList<MagicHistory::Entry>{{"tighten it", "local", Date{1}}};
    // Adds no undo step, which the count of 2 further down relies on: one for the deletion, one
    // for the plan.
    editor->setProject(library);
    const Project beforePlan = editor->project();

    editor->commitMagicPlan(plan);
    EXPECT_TRUE(editor->clipExists(s.B));  // the plan's base
    EXPECT_EQ(at(editor->project(), s.F).start, 14);
    EXPECT_TRUE(asset(editor->project(), imported.id));
    EXPECT_EQ(editor->project().magicHistory, library.magicHistory);
    EXPECT_EQ(editor->history().undoStack().size(), 2u);
    // Goes back to the moment before the plan was committed, not to its base: B is gone again and
    // the import is still there.
    editor->undo();
    EXPECT_EQ(editor->project(), beforePlan);
}

// V1 locked: [A 0-4 speed 2, gain -6, linked, captioned sound on A1]
class LockedTrackCommandTest : public EditorTest {
protected:
    // This override replaces the base SetUp, so the base one has to be called by name.
    void SetUp() override {
        EditorTest::SetUp();
        Sample s;
        sample = s;
        // Locking V1 splits the linked pair: A can't be changed, while its sound on A1 can.
        sample.project.videoTracks.edit(0).locked = true;
        sample.project.captions = CaptionTrack{};
        sample.project.clips.editEach([&](Clip& c) {
            if (c.id == s.A) c.speed = 2, c.gainDB = -6;
            if (c.id == s.a) c.captioned = true;
        });
        editor = makeEditor();
        editor->load(sample.project, std::nullopt, false);
        editor->setSelection({sample.A});
    }
    // Looked up again at each call, so it follows edits. A test that needs the earlier state
    // copies the clip first.
    const Clip& A() const { return at(editor->project(), sample.A); }
    const Clip& sound() const { return at(editor->project(), sample.a); }

    Sample sample;
    std::unique_ptr<EditorModel> editor;
};

TEST_F(LockedTrackCommandTest, CommandsLeaveClipsOnLockedTracksAlone) {
    const Clip before = A();
    // A is named but locked, so the blade passes over it and still cuts its sound, 0-4, at 2.
    editor->bladeClip(sample.A, 2);
    EXPECT_EQ(sound().duration, 2);
    editor->setSpeed(4);
    EXPECT_EQ(sound().speed, 4);
    editor->resetSpeedAndVolume({sample.A, sample.a});
    EXPECT_EQ(sound().speed, 1);
    // Has to come last: it removes the sound's link, through which bladeClip and setSpeed got from
    // A to the sound.
    editor->detachAudio();
    EXPECT_FALSE(sound().linkID);
    EXPECT_EQ(A(), before);
    EXPECT_EQ(editor->history().undoStack().size(), 4u);
}

TEST_F(LockedTrackCommandTest, RemoveCaptionsLeavesALockedSoundCaptioned) {
    // This lock is itself a commit and accounts for the one step expected at the end; the two
    // caption commands must add none.
    editor->commit([](Project& p) { p.audioTracks.edit(0).locked = true; });
    editor->commitRemoveCaptions({sample.a});
    editor->toggleCaptions();
    EXPECT_TRUE(sound().isCaptioned());
    EXPECT_EQ(editor->history().undoStack().size(), 1u);
}

TEST_F(LockedTrackCommandTest, CommandsWithNothingToActOnDoNothing) {
    editor->setSelection({});
    editor->playhead = 50;
    // With V1 unlocked, the commands below find nothing because there is no selection and no clip
    // at 50 s (the last one ends at 12), not because of that lock. This is a commit, so the steps
    // are counted after it.
    editor->commit([](Project& p) { p.videoTracks.edit(0).locked = false; });
    const std::size_t steps = editor->history().undoStack().size();
    const Project before = editor->project();
    editor->splitAtPlayhead();
    editor->addDissolve();
    editor->detachAudio();
    editor->freezeFrame();
    editor->reverse();
    editor->pasteGrade();
    editor->deleteSelection(true);
    editor->rippleTrimToPlayhead(false);
    // NaN compares false with any limit, so a plain range comparison doesn't catch it.
    editor->setSpeed(std::nan(""));
    editor->revealInMedia();
    EXPECT_EQ(editor->project(), before);
    EXPECT_EQ(editor->history().undoStack().size(), steps);
}

}  // namespace
}  // namespace lumivane::testsupport
