/*
 * Checks cutting pauses out of talking shots, from reading the request to the project that the
 * plan leaves. `Heard` plays the part of speech recognition: it hands out transcripts by medium,
 * and `run` feeds them to `runLocalPausesSync`. Pauses are found per shot between padded runs of
 * words, then cut from the picture and its linked sound alike. When nothing can be cut there is no
 * plan, and the outcome only says why.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "support/ScratchEditor.h"
#include "assistant/LocalPauses.h"
#include "editor/EditorModel.h"
#include "editor/EditorSetup.h"
#include "platform/TempFolder.h"
#include "platform/prefs/Preferences.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using testsupport::applied;
using testsupport::TimelineSketch;

// Transcripts by media id; media without one are not heard yet.
struct Heard {
    std::map<Uuid, std::shared_ptr<const Transcript>> byMedia;

    // Replaces an earlier transcript of the same medium. An empty list still makes a transcript,
    // which means heard but without speech, unlike a medium that has no entry.
    void words(const Uuid& media, const std::vector<std::pair<double, double>>& times) {
        auto t = std::make_shared<Transcript>();
        for (const auto& [from, to] : times) t->words.push_back({from, to, "word"});
        byMedia[media] = t;
    }
    // The returned function holds on to `this`, so the `Heard` must live as long as the lookup is
    // used.
    TranscriptLookup lookup() const {
        return [this](const MediaAsset& m) -> std::shared_ptr<const Transcript> {
            const auto it = byMedia.find(m.id);
            return it == byMedia.end() ? nullptr : it->second;
        };
    }
};

// Without a filter the whole edit is searched.
LocalPointed::Outcome run(const Project& project, const Heard& heard, const std::optional<UuidSet>& filter = {}) {
    return testsupport::plannedFrom(project, "cut the pauses",
                                    [&] { return runLocalPausesSync(project, filter, heard.lookup()); });
}

std::vector<std::pair<double, double>> spansOn(const Project& p, const Uuid& track) {
    // These pointers lead into `p`; only plain numbers leave the function, so the caller may pass
    // a temporary project.
    std::vector<const Clip*> on;
    for (const Clip& c : p.clips)
        if (c.trackID == track) on.push_back(&c);
    std::sort(on.begin(), on.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    std::vector<std::pair<double, double>> spans;
    for (const Clip* c : on) spans.emplace_back(c->start, c->end());
    return spans;
}

void expectSpans(const std::vector<std::pair<double, double>>& got,
                 const std::vector<std::pair<double, double>>& expected) {
    // Ends only this helper when the counts differ, which keeps the loop from reading past the
    // shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << i;
    }
}

TEST(LocalPausesTest, ReadsPauseRequests) {
    // Matching goes by whole words: "ums" is a request, the "um" in "umbrella" is not.
    const std::pair<const char*, bool> requests[] = {
        {"cut the dead air", true}, {"remove the ums", true}, {"Tighten the talking", true},
        {"no silences please", true}, {"jump cut it", true}, {"umbrella shot", false},
        {"make it brighter", false},
    };
    for (const auto& [request, expected] : requests)
        EXPECT_EQ(isLocalPausesRequest(QString::fromUtf8(request)), expected) << request;
}

// A run of words keeps 0.12 s before it and 0.2 s after it, so a gap loses 0.32 s before it can
// count as a pause. For words at 1–2 and 3–4 the middle pause is 2.2 to 2.88, which is 12.2 to
// 12.88 for a shot that starts at 10. Silence before the first and after the last run counts too.
TEST(LocalPausesTest, FindsPausesBetweenPaddedSpeechRuns) {
    struct Case {
        std::vector<std::pair<double, double>> words;
        std::vector<std::pair<double, double>> pauses;  // in timeline time, shot at 10 playing media 0...5
    };
    const Case cases[] = {
        {{{1, 2}, {3, 4}}, {{10, 10.88}, {12.2, 12.88}, {14.2, 15}}},
        // 0.4 s apart: one run; 0.5 s apart: two runs, whose padded gap of 0.18 s stays.
        {{{0, 2}, {2.4, 4.8}}, {}},
        {{{0, 2}, {2.5, 4.8}}, {}},
        // 0.7 s apart: a pause of 0.38 s.
        {{{0, 2}, {2.7, 4.8}}, {{12.2, 12.58}}},
        // Words outside the part of the media the shot plays are not heard in it.
        {{{0.2, 4.9}, {7, 8}}, {}},
    };
    for (const Case& c : cases) {
        Clip shot;
        shot.start = 10;
        shot.duration = 5;
        Transcript t;
        for (const auto& [from, to] : c.words) t.words.push_back({from, to, "w"});
        std::vector<PauseRange> pauses;
        // True means that speech was heard in the shot, even if it left no pause to cut.
        EXPECT_TRUE(findSpeechPauses(shot, t, pauses));
        ASSERT_EQ(pauses.size(), c.pauses.size()) << c.words.size();
        for (std::size_t i = 0; i < pauses.size(); ++i) {
            EXPECT_NEAR(pauses[i].start, c.pauses[i].first, 1e-9);
            EXPECT_NEAR(pauses[i].end, c.pauses[i].second, 1e-9);
        }
    }
    Clip later;
    // The shot plays 20–25 and the only word is at 1–2. No speech in the shot gives false, and the
    // whole shot is not reported as one long pause.
    later.sourceStart = 20;
    later.duration = 5;
    Transcript early;
    early.words = {{1, 2, "w"}};
    std::vector<PauseRange> none;
    EXPECT_FALSE(findSpeechPauses(later, early, none));
    EXPECT_TRUE(none.empty());
}

TEST(LocalPausesTest, CutsPausesFromThePictureAndItsLinkedSound) {
    TimelineSketch s;
    const Uuid talk = s.video("Talk", 60, true);
    const Uuid other = s.video("Other", 60, true);
    const Uuid shot = s.linked(talk, 10, 5);
    s.clip(other, s.v(1), 20, 4);
    s.clip(s.sound("Song", 120), s.a(2), 0, 40);
    Heard heard;
    // The three pauses are 0.88, 0.68 and 0.8 s long, 2.36 s together, which the reply rounds to
    // 2.4.
    heard.words(talk, {{1, 2}, {3, 4}});
    // Heard but wordless, so this shot has nothing to cut and doesn't count as still being
    // listened to.
    heard.words(other, {});

    const auto outcome = run(s.project, heard);
    ASSERT_TRUE(outcome.plan);
    EXPECT_EQ(outcome.said, "Cut 3 pauses (2.4 seconds) from 1 shot with talking.");
    ASSERT_EQ(outcome.plan->tasks.size(), 1u);
    const auto* change = outcome.plan->tasks.front().edit.as<MagicEdit::Change>();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->id, shot);
    EXPECT_EQ(change->label, "Cut pauses");

    const Project after = applied(*outcome.plan);
    // Each spoken part keeps 1.32 s and the two now touch. The other shot moves from 20 to 17.64,
    // earlier by the 2.36 s cut, so the gap before it stays 5 s.
    expectSpans(spansOn(after, s.v(1)), {{10, 11.32}, {11.32, 12.64}, {17.64, 21.64}});
    expectSpans(spansOn(after, s.a(1)), {{10, 11.32}, {11.32, 12.64}});
    // The song is not linked to the shot, so it is neither cut nor moved.
    expectSpans(spansOn(after, s.a(2)), {{0, 40}});
}

TEST(LocalPausesTest, RefusesWhatItCannotCutSoundly) {
    struct Case {
        const char* name;
        // Changes the ready-made edit, its transcripts or the filter just before the run, so each
        // case states only what differs.
        std::function<void(TimelineSketch&, Heard&, std::optional<UuidSet>&)> setUp;
        const char* said;
    };
    // Shots that are sped up or reversed count as having no talk, though their medium has words.
    // With a filter the reply speaks of "those clips" instead of the edit. In the tight case the
    // words are 0.2 s apart and reach nearly to both ends, so the padding covers all the silence.
    const Case cases[] = {
        {"no video",
         [](TimelineSketch& s, Heard&, std::optional<UuidSet>&) {
             s.project.clips.removeIf([](const Clip& c) { return c.kind == ClipKind::video; });
             s.title(s.v(1), 0, 3, "Hi");
         },
         "There are no video shots on the timeline."},
        {"locked main track", [](TimelineSketch& s, Heard&, std::optional<UuidSet>&) { s.lock(s.v(1)); },
         "The main video track is locked, so nothing was changed."},
        {"locked linked sound", [](TimelineSketch& s, Heard&, std::optional<UuidSet>&) { s.lock(s.a(1)); },
         "Part of a linked clip is on a locked track, so nothing was changed."},
        {"not heard yet", [](TimelineSketch&, Heard& h, std::optional<UuidSet>&) { h.byMedia.clear(); },
         "Lumivane is still listening to your clips. Try again in a moment."},
        {"fast", [](TimelineSketch& s, Heard&, std::optional<UuidSet>&) { s.project.clips.edit(1).speed = 1.5; },
         "Nobody talks in the edit, so there were no pauses to cut."},
        {"reversed", [](TimelineSketch& s, Heard&, std::optional<UuidSet>&) { s.project.clips.edit(1).reversed = true; },
         "Nobody talks in the edit, so there were no pauses to cut."},
        {"filter elsewhere",
         [](TimelineSketch& s, Heard&, std::optional<UuidSet>& f) { f = UuidSet{s.project.clips[0].id}; },
         "Nobody talks in those clips, so there were no pauses to cut."},
        {"tight", [](TimelineSketch& s, Heard& h, std::optional<UuidSet>&) {
             h.words(s.project.clips[1].assetID.value(), {{0.1, 2}, {2.2, 4.9}});
         }, "The talking is already tight: no pauses long enough to cut."},
    };
    for (const Case& c : cases) {
        TimelineSketch s;
        const Uuid talk = s.video("Talk", 60, true);
        s.linked(talk, 0, 5);  // sound is clips[0] on A1, picture clips[1] on V1
        Heard heard;
        // These words would give three pauses in an unchanged edit, so a refusal comes from the
        // case's own change.
        heard.words(talk, {{1, 2}, {3, 4}});
        std::optional<UuidSet> filter;
        c.setUp(s, heard, filter);
        const auto outcome = run(s.project, heard, filter);
        EXPECT_FALSE(outcome.plan) << c.name;
        EXPECT_EQ(outcome.said, c.said) << c.name;
    }
}

// Uses the editor's own lookup in place of `Heard`. A medium that the editor doesn't know has no
// transcript, and that must read as not heard yet, never as nobody talking.
TEST(LocalPausesTest, MediaTheEditorHasNotOpenedIsStillBeingListenedTo) {
    testsupport::ScratchEditor scratch;
    EditorModel& editor = scratch.editor;
    TimelineSketch s;
    s.linked(s.video("Talk", 60, true), 0, 5);
    const Project before = s.project;
    const auto outcome = runLocalPauses(s.project, std::nullopt, editor);
    EXPECT_FALSE(outcome.plan);
    EXPECT_EQ(outcome.said, "Lumivane is still listening to your clips. Try again in a moment.");
    EXPECT_EQ(s.project, before);
}

}  // namespace
}  // namespace lumivane
