/*
 * Checks how typed requests about captions are recognised, planned and carried out. The planning
 * tests sketch a project, supply canned transcripts through Heard, and read the plan and reply
 * that come back, applying the plan to see the project it leads to. The waiting tests drive a
 * ListeningEditor instead: they hold the recognizer, start a task and spin until it is really
 * waiting, then let a time limit pass or open the recognizer. Only after that do they read the
 * result and the undo stack, so the order of those steps matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "analysis/CaptionCommands.h"
#include "assistant/LocalCaptions.h"
#include "support/TimelineSketch.h"
#include "ListeningEditor.h"

namespace lumivane {
namespace {

using testsupport::applied;
using testsupport::ListeningEditor;
using testsupport::TwoTalks;
using testsupport::TimelineSketch;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// Transcripts by media id; media without one are not heard yet.
struct Heard {
    // Keyed by media and not by clip, so two clips cut from one file share a transcript.
    std::map<Uuid, std::shared_ptr<const Transcript>> byMedia;

    // `count` words, each alone between pauses, so each makes one caption block.
    void phrases(const Uuid& media, int count) {
        // Builds a new transcript and replaces any earlier one for this media, so a second call
        // does not add to the first.
        auto t = std::make_shared<Transcript>();
        for (const auto& [from, to] : ListeningEditor::phrases(count)) t->words.push_back({from, to, "word"});
        byMedia[media] = t;
    }
    TranscriptLookup lookup() const {
        // Captures this, so the returned function must not outlive the Heard it came from. It
        // reads the map when called, so phrases added after lookup() are seen too.
        return [this](const MediaAsset& m) -> std::shared_ptr<const Transcript> {
            const auto it = byMedia.find(m.id);
            return it == byMedia.end() ? nullptr : it->second;
        };
    }
};

// The selection reaches the planner as pointers.selected. The lambda borrows the locals and
// arguments by reference, so plannedFrom has to call it before this function returns.
LocalPointed::Outcome run(const Project& project, const char* request, const TranscriptLookup& lookup,
                          std::vector<Uuid> selected = {}) {
    MagicPointers pointers;
    pointers.selected = std::move(selected);
    return testsupport::plannedFrom(project, request, [&] { return runLocalCaptions(q(request), pointers, project, lookup); });
}

// Returned as a set so that it compares directly with localCaptionTargets, whatever the order of
// the clips.
UuidSet captionedIn(const Project& p) {
    UuidSet ids;
    for (const Clip& c : p.clips)
        if (c.isCaptioned()) ids.insert(c.id);
    return ids;
}

// Finds the audio clip that shares the picture's link id. Neither lookup is checked, so the
// picture must be in p and have a linked sound. The result refers into p and is good only as long
// as p's clips stay put.
const Clip& soundOf(const Project& p, const Uuid& picture) {
    const Clip* pic = clip(p, picture);
    return *p.clips.find([&](const Clip& c) { return c.kind == ClipKind::audio && c.linkID == pic->linkID; });
}

// Talk (0–12 s) and Walk (12–16 s), each a picture on V1 linked to its sound on A1; a title on V2; music on A2.
struct Edit {
    // Members are initialised in the order they are declared, and each initialiser below changes s
    // or uses an id made before it. So s has to stay first, and the two sounds have to follow the
    // pictures they are looked up from.
    TimelineSketch s;
    Uuid talk = s.video("Talk", 20, true);
    Uuid walk = s.video("Walk", 20, true);
    Uuid song = s.sound("Song", 60);
    Uuid talkPicture = s.linked(talk, 0, 12);
    Uuid walkPicture = s.linked(walk, 12, 4);
    Uuid title = s.title(s.v(2), 0, 2, "Hello").id;
    Uuid music = s.clip(song, s.a(2), 0, 8).id;
    Uuid talkSound = soundOf(s.project, talkPicture).id;
    Uuid walkSound = soundOf(s.project, walkPicture).id;
};

TEST(LocalCaptionsTest, ReadsRequestsForCaptionsAndTheirRemoval) {
    Edit talking;
    TimelineSketch silent;
    // A picture with no linked sound. A request to add captions finds nothing to caption here,
    // while a request to remove them is still recognised.
    silent.clip(silent.video("Quiet", 10), silent.v(1), 0, 5);
    const struct {
        const char* request;
        // The first two are what isLocalCaptionsRequest should give on the two projects; removal
        // and asks belong to isRemoveCaptionsRequest and asksForCaptions. They are separate
        // questions: "transcribe the talk" is a local request although asks is false, and "make a
        // new video with captions" is the reverse.
        bool withSound, withoutSound, removal, asks;
    } cases[] = {
        {"add captions", true, false, false, true},
        {"Subtitle the interview", true, false, false, true},
        {"add closed captions please", true, false, false, true},
        {"transcribe the talk", true, false, false, false},
        {"put the words on screen as they talk", true, false, false, false},
        {"turn off the captions", true, true, true, false},
        {"remove subtitles", true, true, true, false},
        {"hide captions", true, true, true, false},
        {"caption this \"Hi\"", false, false, false, false},
        {"caption this \u201CHi\u201D", false, false, false, false},
        {"make a new video with captions", false, false, false, true},
        {"make a new video without captions", false, false, true, false},
        {"add a title", false, false, false, false},
        // Only the words outside a quoted title are read: beside a title word they may ask for captions,
        // and a caption word inside the quote asks for nothing.
        {"add a title \"Build Day\" and captions", true, false, false, true},
        {"make a 30 second video, fast, with a title \"Build Day\" and captions", false, false, false, true},
        {"add a title \"Captions 101\"", false, false, false, false},
        {"add a title \"Remove Nothing\" and captions", true, false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLocalCaptionsRequest(q(c.request), talking.s.project), c.withSound) << c.request;
        EXPECT_EQ(isLocalCaptionsRequest(q(c.request), silent.project), c.withoutSound) << c.request;
        EXPECT_EQ(isRemoveCaptionsRequest(q(c.request)), c.removal) << c.request;
        EXPECT_EQ(asksForCaptions(q(c.request)), c.asks) << c.request;
    }
}

TEST(LocalCaptionsTest, TakesOffEveryCaptionOrSaysThereAreNone) {
    Edit e;
    // Stays empty throughout, which shows that removal does not depend on any transcript.
    const Heard heard;
    const auto none = run(e.s.project, "turn off the captions", heard.lookup());
    EXPECT_FALSE(none.plan);
    EXPECT_EQ(none.said, "There are no captions to remove.");

    addCaptions(e.s.project, {e.talkSound, e.walkSound});
    // Plants a correction beside the captions, because removal has to clear the fixes as well as
    // the track. Without it, the captionFixes check below would pass on a project that never had
    // one.
    e.s.project.captionFixes = CaptionFixMap(std::map<Uuid, SharedList<CaptionFix>>{{e.talk, {CaptionFix{1, "hi", {}}}}});
    const auto removed = run(e.s.project, "remove subtitles", heard.lookup());
    ASSERT_TRUE(removed.plan);
    // The track, the fixes and the marks on the clips all go in one task, so they are applied
    // together.
    ASSERT_EQ(removed.plan->tasks.size(), 1u);
    EXPECT_EQ(removed.plan->tasks[0].edit.as<MagicEdit::Change>()->label, "No captions");
    EXPECT_EQ(removed.said, "Removed the captions.");
    const Project after = applied(*removed.plan);
    EXPECT_FALSE(after.captions);
    EXPECT_FALSE(after.captionFixes);
    EXPECT_TRUE(captionedIn(after).empty());
}

TEST(LocalCaptionsTest, CaptionsTheSelectedSoundElseEverySpeechClipOnUnlockedTracks) {
    Edit e;
    // A picked picture stands for its linked sound. A title has no sound, so picking it falls back
    // to all speech. Music is left out unless it is picked itself. With A1 locked the set is empty
    // even when a picture is picked: there is no fallback to the music on A2.
    const struct {
        const char* name;
        std::vector<Uuid> selected;
        bool lockA1;
        UuidSet targets;
    } cases[] = {
        {"nothing selected", {}, false, {e.talkSound, e.walkSound}},
        {"a title selected", {e.title}, false, {e.talkSound, e.walkSound}},
        {"a picture selected", {e.walkPicture}, false, {e.walkSound}},
        {"music selected", {e.music}, false, {e.music}},
        {"speech locked", {}, true, {}},
        {"selected speech locked", {e.walkPicture}, true, {}},
    };
    Heard heard;
    // Only Walk has words. Cases that also target Talk or the music still expect a plan, so a
    // target that was not heard does not stop captioning.
    heard.phrases(e.walk, 2);
    for (const auto& c : cases) {
        // Each case gets its own copy, so that locking A1 in one does not carry over to the next.
        Project project = e.s.project;
        if (c.lockA1) updateTrack(project, e.s.a(1), [](Track& t) { t.locked = true; });
        EXPECT_EQ(localCaptionTargets(project, c.selected), c.targets) << c.name;
        const auto outcome = run(project, "add captions", heard.lookup(), c.selected);
        if (c.targets.empty()) {
            EXPECT_FALSE(outcome.plan) << c.name;
            EXPECT_EQ(outcome.said, "There's no one talking to caption. Pick a clip with sound and ask again.") << c.name;
            continue;
        }
        ASSERT_TRUE(outcome.plan) << c.name;
        ASSERT_EQ(outcome.plan->tasks.size(), 1u) << c.name;
        const auto* change = outcome.plan->tasks[0].edit.as<MagicEdit::Change>();
        EXPECT_EQ(change->label, "Captions");
        // Talk's sound was placed before Walk's, so it is the expected id whenever it is a target.
        // The other cases that get this far have a single target, which makes begin() exact.
        const Uuid first = c.targets.contains(e.talkSound) ? e.talkSound : *c.targets.begin();
        EXPECT_EQ(change->id, first) << c.name << ": the first target in project order";
        const Project after = applied(*outcome.plan);
        ASSERT_TRUE(after.captions) << c.name;
        EXPECT_FALSE(after.captions->hidden);
        EXPECT_EQ(captionedIn(after), c.targets) << c.name;
    }
}

// The number in the reply covers the whole project and not just what this request added: 12
// captions already on Talk and 3 new ones on Walk make 15.
TEST(LocalCaptionsTest, CountsEveryCaptionOfTheCaptionedProject) {
    const struct {
        const char* name;
        int talkBlocks;  // already captioned; -1: Talk is not captioned
        int walkBlocks;  // -1: not heard
        // Used only as a flag: a list with anything in it selects Walk's picture. An empty one
        // selects nothing, so both Talk and Walk are targets and the reply says "those clips"
        // instead of "that clip".
        std::vector<int> selectWalk;
        const char* said;
    } cases[] = {
        {"12 there and 3 more", 12, 3, {1}, "Captioned what's said: 15 captions on the caption track."},
        {"one caption", -1, 1, {1}, "Captioned what's said: 1 caption on the caption track."},
        {"one clip unheard", -1, -1, {1}, "Added a caption track, but no speech was heard in that clip."},
        {"two clips unheard", -1, -1, {}, "Added a caption track, but no speech was heard in those clips."},
    };
    for (const auto& c : cases) {
        Edit e;
        Heard heard;
        if (c.talkBlocks >= 0) {
            heard.phrases(e.talk, c.talkBlocks);
            // Done before run, so Talk's captions are already in the project when only Walk is
            // selected.
            addCaptions(e.s.project, {e.talkSound});
        }
        if (c.walkBlocks >= 0) heard.phrases(e.walk, c.walkBlocks);
        std::vector<Uuid> selected;
        if (!c.selectWalk.empty()) selected.push_back(e.walkPicture);
        EXPECT_EQ(run(e.s.project, "caption it", heard.lookup(), selected).said, c.said) << c.name;
    }
    Edit e;
    EXPECT_EQ(run(e.s.project, "add captions", nullptr).said,
              "Added a caption track, but no speech was heard in those clips.")
        << "without a lookup nothing is heard";
}

// --- Waiting for transcripts on the editor ------------------------------------------------------------

// Talk from 0 to 4 s, Other from 4 to 8 s and Talk again from 8 to 10 s, each linked on V1 and A1.
struct TalkingCut : testsupport::TwoTalks {
    TalkingCut() {
        s.linked(other, 4, 4);
        // Uses Talk's media a second time, which gives three sounds to caption but only two files
        // to wait for.
        s.linked(talk, 8, 2);
    }
};

TEST(LocalCaptionsWaitTest, WaitsForEachSoundFileInTurnThenFindsNoSpeech) {
    TalkingCut cut;
    ListeningEditor& l = cut.l;
    l.editor.setProject(cut.s.project);
    // Held before the task starts, so no transcript can arrive and the wait can end only through
    // its time limits.
    l.recognizer->setHold(true);
    const UuidSet targets = localCaptionTargets(cut.s.project, {});
    ASSERT_EQ(targets.size(), 3u);

    auto done = l.start(awaitCaptionTranscripts(l.editor, cut.s.project, targets, l.store));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !l.limits.empty(); }));
    // limits records each time limit the task asks for, with its duration first. Tests end one by
    // its index through passLimit and need not sit through a real minute.
    EXPECT_EQ(l.limits[0].first, std::chrono::seconds(60));
    EXPECT_EQ(l.store.waiterCount(cut.path(cut.talk)), 1u);
    EXPECT_EQ(l.store.waiterCount(cut.path(cut.other)), 0u) << "one file at a time";
    EXPECT_FALSE(*done);

    // Passing Talk's limit gives up on that file alone; the task then turns to Other with a full
    // limit of its own.
    l.passLimit(0);
    ASSERT_TRUE(testsupport::spinUntil([&] { return l.limits.size() == 2; }));
    EXPECT_EQ(l.limits[1].first, std::chrono::seconds(60));
    EXPECT_EQ(l.store.waiterCount(cut.path(cut.other)), 1u);
    l.passLimit(1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return *done; }));
    EXPECT_EQ(l.limits.size(), 2u) << "the second Talk clip's file was waited for already";

    // The recognizer is still held, so nothing was heard. Captioning goes ahead all the same and
    // yields a plan with the reply that says so.
    const auto outcome = runLocalCaptions(q("add captions"), {}, l.editor.project(), editorTranscripts(l.editor, l.store));
    EXPECT_EQ(outcome.said, "Added a caption track, but no speech was heard in those clips.");
    EXPECT_TRUE(outcome.plan);
}

TEST(LocalCaptionsWaitTest, CaptionsTheCutInTheShowsUndoStep) {
    const struct {
        const char* name;
        bool showPending;  // the show's step is still a gesture when captioning starts
    } cases[] = {{"after the show's step", false}, {"during the show's gesture", true}};
    for (const auto& c : cases) {
        TalkingCut cut;
        ListeningEditor& l = cut.l;
        // Keeps the media and drops the clips: this is the state before the show, which a single
        // undo has to bring back.
        const Project empty = [&] {
            Project p = cut.s.project;
            p.clips.assign({});
            return p;
        }();
        l.editor.setProject(empty);
        // setLiveProject leaves the cut as a gesture still under way, while commit makes it a
        // finished undo step. The captions have to join the cut's step either way.
        if (c.showPending) l.editor.setLiveProject(cut.s.project, false);
        else l.editor.commit([&](Project& p) { p = cut.s.project; });
        // The pause from 0.2 to 0.9 s parts the two words into separate captions, so three clips
        // give 6. Both words end by 1.0 s, inside even the shortest clip of 2 s.
        l.recognizer->script->words = {{0.1, 0.2, "hello"}, {0.9, 1.0, "there"}};
        l.recognizer->setHold(true);

        auto said = l.start(captionTheCut(l.editor, l.store));
        // Opening only once the recognizer has someone waiting makes sure the transcript arrives
        // during the task's wait and not before it.
        ASSERT_TRUE(testsupport::spinUntil([&] { return l.recognizer->waiting() > 0; })) << c.name;
        l.recognizer->open();
        ASSERT_TRUE(testsupport::spinUntil([&] { return said->has_value(); })) << c.name;

        EXPECT_EQ(**said, "Captioned what's said: 6 captions.") << c.name << ": two words in each of three clips";
        EXPECT_EQ(captionedIn(l.editor.project()), localCaptionTargets(cut.s.project, {})) << c.name;
        EXPECT_EQ(l.editor.history().undoStack().size(), 1u) << c.name;
        l.editor.undo();
        EXPECT_EQ(l.editor.project(), empty) << c.name << ": one Undo takes the cut and its captions";
    }
}

TEST(LocalCaptionsWaitTest, CaptionsAreTheirOwnStepWhenTheProjectChangedMeanwhile) {
    TalkingCut cut;
    ListeningEditor& l = cut.l;
    l.editor.setProject(cut.s.project);
    // Plays the part of the show's step, the one on top of the undo stack when captioning starts.
    l.editor.commit([&](Project& p) { p.clips.editWhere([](const Clip&) { return true; }, [](Clip& c) { c.fadeIn = 0.5; }); });
    l.recognizer->setHold(true);

    auto said = l.start(captionTheCut(l.editor, l.store));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !l.limits.empty(); }));
    // This edit now lies on top of the show's step. If the captions were folded into the latest
    // step, undoing them would take the -6 dB away as well, so they need a step of their own.
    l.editor.commit([&](Project& p) { p.clips.edit(0).gainDB = -6; });  // the person edits while Lumivane listens
    l.recognizer->open();
    ASSERT_TRUE(testsupport::spinUntil([&] { return said->has_value(); }));

    EXPECT_EQ(**said, "Captioned what's said: 3 captions.") << "\"hello there\" in each clip";
    EXPECT_EQ(l.editor.history().undoStack().size(), 3u) << "the show's step, the edit, the captions";
    l.editor.undo();
    EXPECT_TRUE(captionedIn(l.editor.project()).empty());
    EXPECT_EQ(l.editor.project().clips[0].gainDB, -6) << "the edit made during the wait stays";
    EXPECT_EQ(l.editor.project().clips[0].fadeIn, 0.5);
}

TEST(LocalCaptionsWaitTest, ACutWithoutTalkingIsNotCaptioned) {
    ListeningEditor l;
    TimelineSketch s;
    s.clip(s.video("Quiet", 10), s.v(1), 0, 5);
    // Music on A1 is sound but not speech, so the cut has no caption targets.
    s.clip(s.sound("Song", 30), s.a(1), 0, 5);
    l.editor.setProject(s.project);
    EXPECT_EQ(l.finished(captionTheCut(l.editor, l.store)), "No one talks in the cut, so there are no captions.");
    EXPECT_EQ(l.editor.project(), s.project);
    // No time limit was asked for, so the task answered without listening to any file.
    EXPECT_TRUE(l.limits.empty());
}

}  // namespace
}  // namespace lumivane
