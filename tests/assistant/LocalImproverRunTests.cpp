// Whole improve runs: which shots stay, length and pace, looks, frame, speed and levelling, and the
// reply. Each plan is played task by task to check the project it leaves.
#include <gtest/gtest.h>

#include "assistant/LocalImprover.h"
#include "support/FootageSketch.h"
#include "support/Sketch.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using namespace testsupport;
using LI = LocalImprover;

// The plan alone is handed over, so it has to carry all that is needed to rebuild the edited
// project.
Project played(const LI::Outcome& outcome) { return applied(outcome.plan); }

// The clips are copied, so the list stays usable after a temporary project is gone. The stable
// sort keeps clips with the same start in project order.
std::vector<Clip> onTrack(const Project& project, const Uuid& track) {
    std::vector<Clip> clips;
    for (const Clip& c : project.clips)
        if (c.trackID == track) clips.push_back(c);
    std::stable_sort(clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return clips;
}

// `count` video shots of `length` seconds one after another on V1, each of its own medium of `media` s.
std::vector<Uuid> shots(Sketch& s, std::size_t count, double length, double media, ClipKind kind = ClipKind::video) {
    // The ids come back in timeline order, so tests can match a surviving clip to its old place.
    // With a medium of its own, no shot shares a source range with another, which keeps the repeat
    // rule out of tests about length or looks.
    std::vector<Uuid> ids;
    for (std::size_t i = 0; i < count; ++i) {
        // A still has no footage to run out of, so its asset gets length 0 whatever `media` says.
        const Uuid asset = s.asset(kind == ClipKind::image ? MediaKind::image : MediaKind::video,
                                   kind == ClipKind::image ? 0 : media, "shot" + std::to_string(i));
        ids.push_back(s.add(kind, s.v(1), static_cast<double>(i) * length, length, asset).id);
    }
    return ids;
}

// Sets the target length and leaves the rest of the recipe at its defaults, so pacing, repeats and
// weak shots still take part in the run.
LocalRecipe secondsRecipe(double seconds) {
    LocalRecipe recipe;
    recipe.seconds = seconds;
    return recipe;
}

// Twelve shots of 4 s make 48 s. For a target of 10 s half of them go, and the six left share the
// time: 10 ÷ 6 is 50/30 s each, a whole number of thirtieths of a second.
TEST(LocalImproverRun, ShorteningDropsTheWeakestThenTrims) {
    Sketch s;
    const auto ids = shots(s, 12, 4, 20);
    const Project before = s.project;
    auto outcome = LI::improve(s.project, {}, std::nullopt, secondsRecipe(10), std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(LI::replyLine(outcome), "Improved your edit: 48.0s to 10.0s, 6 weak shots out, 6 shots trimmed.");
    // Improving only builds a plan. The project passed in must stay as it was, since several tests
    // here run `improve` again on the same sketch.
    EXPECT_EQ(s.project, before);
    const auto left = onTrack(played(*outcome), s.v(1));
    ASSERT_EQ(left.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Without analyses no shot outranks another, and then the earlier ones are dropped: shots
        // 6 to 11 survive in their old order.
        EXPECT_EQ(left[i].id, ids[6 + i]);
        // Each start is the sum of the lengths before it, so this also shows that the dropped and
        // trimmed time left no gaps.
        EXPECT_NEAR(left[i].start, static_cast<double>(i) * 50 / 30, 1e-9);
        EXPECT_NEAR(left[i].duration, 50.0 / 30, 1e-9);
    }
}

TEST(LocalImproverRun, ShorteningNeverLengthensAShortShot) {
    // A 0.5 s shot among longer ones: the 0.8 s floor would have run its tail over the next shot.
    Sketch s;
    s.add(ClipKind::video, s.v(1), 0, 0.5, s.asset(MediaKind::video, 20, "short"));
    s.add(ClipKind::video, s.v(1), 0.5, 10, s.asset(MediaKind::video, 20, "long"));
    auto outcome = LI::improve(s.project, {}, std::nullopt, secondsRecipe(2), std::nullopt);
    ASSERT_TRUE(outcome);
    const auto left = onTrack(played(*outcome), s.v(1));
    ASSERT_EQ(left.size(), 2u);
    // Its share would be 0.5 × 2 ÷ 5 = 0.2 s, which is under the floor. The floor in turn gives
    // way to the shot's present length, so it stays at 0.5 s.
    EXPECT_NEAR(left[0].duration, 0.5, 1e-9);
    // The long shot must start right where the short one ends. Together they run 2.3 s, over the 2
    // s asked for, because the short shot did not take its share of the cut.
    EXPECT_NEAR(left[1].start, 0.5, 1e-9);
    EXPECT_NEAR(left[1].duration, 1.8, 1e-9);  // paced 4.5 of 5 in all, × 2 ÷ 5
}

// Lengthening is capped by the footage of each shot. When the caps add up to less than the target,
// the edit stops there and a note says why.
TEST(LocalImproverRun, LengtheningGrowsShotsAndSaysWhenFootageRunsOut) {
    struct Case {
        ClipKind kind;
        std::size_t count;
        double length, media, seconds;
        std::string reply;
        // The note travels in the outcome's `notes`. The reply line of these cases doesn't contain
        // it, so both are compared.
        std::vector<std::string> notes;
        // Expected length of every shot afterwards; all shots of a case have equal footage and so
        // end up equal.
        double each;
    };
    // Stills stretch freely, 60 ÷ 3 = 20 s each. Two videos with 12 s of media stop at 24 s. In
    // the last case the note gives whole seconds and cuts the target down rather than rounding it:
    // 59.9 is called 59, and the 20.4 s of footage becomes 20, while the reply keeps one decimal.
    const std::vector<Case> cases{
        {ClipKind::image, 3, 3, 0, 60, "Improved your edit: 9.0s to 60.0s, 3 shots lengthened.", {}, 20},
        {ClipKind::video, 2, 4, 12, 60, "Improved your edit: 8.0s to 24.0s, 2 shots lengthened.",
         {"it can't be 60 seconds long: all the footage in your shots only adds up to about 24"}, 12},
        {ClipKind::video, 2, 4, 10.2, 59.9, "Improved your edit: 8.0s to 20.4s, 2 shots lengthened.",
         {"it can't be 59 seconds long: all the footage in your shots only adds up to about 20"}, 10.2},
    };
    for (const Case& c : cases) {
        Sketch s;
        shots(s, c.count, c.length, c.media, c.kind);
        auto outcome = LI::improve(s.project, {}, std::nullopt, secondsRecipe(c.seconds), std::nullopt);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(LI::replyLine(outcome), c.reply);
        EXPECT_EQ(outcome->notes, c.notes);
        const auto left = onTrack(played(*outcome), s.v(1));
        ASSERT_EQ(left.size(), c.count);
        for (std::size_t i = 0; i < c.count; ++i) {
            // The tolerance leaves room for a length that is rounded a little, yet is smaller than
            // one thirtieth of a second.
            EXPECT_NEAR(left[i].duration, c.each, 0.02);
            // Starts are measured from the real length of the first shot, not the expected one, so
            // the tight tolerance proves that the shots touch even where the length was rounded.
            EXPECT_NEAR(left[i].start, static_cast<double>(i) * left[0].duration, 1e-9);
        }
    }
}

// The picture may grow from 4 to 8 s although its linked sound sits on a locked track. The lock
// holds for the sound alone, which keeps its 4 s.
TEST(LocalImproverRun, LengtheningLeavesALockedPartnerWhereItIs) {
    Sketch s;
    const Uuid media = s.asset(MediaKind::video, 20, "clip");
    const auto [video, sound] = s.pair(media, s.v(1), s.a(1), 0, 4);
    s.lock(s.a(1));
    auto outcome = LI::improve(s.project, {}, std::nullopt, secondsRecipe(8), std::nullopt);
    ASSERT_TRUE(outcome);
    const Project after = played(*outcome);
    std::size_t soundCopies = 0, videoCopies = 0;
    for (const Clip& c : after.clips) {
        // Counting by id catches a plan that removes the locked sound or adds it a second time.
        // Each comparison adds 0 or 1.
        soundCopies += c.id == sound;
        videoCopies += c.id == video;
    }
    EXPECT_EQ(soundCopies, 1u);
    EXPECT_EQ(videoCopies, 1u);
    EXPECT_NEAR(clip(after, video)->duration, 8, 1e-9);
    EXPECT_NEAR(clip(after, sound)->duration, 4, 1e-9);
}

TEST(LocalImproverRun, RepeatsAndWeakShots) {
    // Source ranges 0–4 / 2–6 overlap by half (no repeat); 0–4 / 1.9–6 by more (a repeat).
    for (double secondStart : {2.0, 1.9}) {
        Sketch s;
        const Uuid m = s.asset(MediaKind::video, 20, "one");
        s.add(ClipKind::video, s.v(1), 0, 4, m);
        // The length is chosen so that both variants end at source second 6. From 1.9 the shared
        // part is 2.1 s, just over half of the 4 s shot; from 2.0 it is exactly half, which does
        // not count.
        s.add(ClipKind::video, s.v(1), 4, 6 - secondStart, m).sourceStart = secondStart;
        // `dropRepeats` edits `row` in place and puts what it takes out in `removed`. The
        // project's own clips are not touched, hence the copy.
        std::vector<Clip> row(s.project.clips.begin(), s.project.clips.end()), removed;
        EXPECT_EQ(LI::dropRepeats(s.project, row, removed, {}, std::nullopt), secondStart < 2 ? 1u : 0u);
    }
    // Three shots of one range: the best scoring takes the first place.
    {
        Sketch s;
        const Uuid m = s.asset(MediaKind::video, 20, "one");
        const Uuid first = s.add(ClipKind::video, s.v(1), 0, 2, m).id;
        s.add(ClipKind::video, s.v(1), 2, 2, m);
        Clip& best = s.add(ClipKind::video, s.v(1), 4, 2, m);
        // The shift to 0.1–2.1 still overlaps the other two shots by 1.9 of 2 s, so all three
        // remain repeats of each other, but it gives this shot a stretch of source the others
        // don't show.
        best.sourceStart = 0.1;
        const Uuid bestID = best.id;
        LI::Analyses analyses{{m, {}}};
        // The samples are alike except for the last one. Second 2.05 lies in the best shot's range
        // 0.1–2.1 and outside 0–2, so only that shot gains from it.
        analyses[m].samples = {sampleAt(0, 0.45, 1), sampleAt(1, 0.45, 1), sampleAt(2.05, 0.45, 500)};
        std::vector<Clip> row(s.project.clips.begin(), s.project.clips.end()), removed;
        EXPECT_EQ(LI::dropRepeats(s.project, row, removed, analyses, LI::shotScorer(row, analyses)), 2u);
        ASSERT_EQ(row.size(), 1u);
        EXPECT_EQ(row[0].id, bestID);
        EXPECT_EQ(removed[1].id, first);  // the equal second shot went first
        // The same project through a whole run: the repeats are dropped without being asked for,
        // and the summary counts them.
        auto outcome = LI::improve(s.project, analyses, std::nullopt, LocalRecipe{}, std::nullopt);
        ASSERT_TRUE(outcome);
        EXPECT_NE(outcome->summary.find("2 repeats out"), std::string::npos) << outcome->summary;
    }
    // Weak shots: below the 15% quantile less 0.05. With 5 shots that quantile is the lowest score
    // itself, so none is weak; with 12 it is the second lowest; 41 shots reach a quarter at most.
    struct Case {
        std::size_t count, weak, out;
    };
    // With 12 shots the quantile falls on an ordinary score, so the single weak one lies clearly
    // below it and goes. With 4, as with 5, it falls on the weak shot itself. Of 41, 20 are rated
    // down, but 15% is just over 6, so only the six lowest lie under the line.
    for (const Case& c : std::vector<Case>{{5, 1, 0}, {12, 1, 1}, {4, 1, 0}, {41, 20, 6}}) {
        Sketch s;
        LI::Analyses analyses;
        for (std::size_t i = 0; i < c.count; ++i) {
            const Uuid m = s.asset(MediaKind::video, 20, "m" + std::to_string(i));
            s.add(ClipKind::video, s.v(1), static_cast<double>(i) * 2, 2, m);
            // The weak shots are rated well down, each a little below the one before.
            auto sample = sampleAt(0.5);
            // Steps of 0.5 keep the weak ratings apart. If they were equal, the quantile would tie
            // with all of them and no shot would fall below it.
            sample.aesthetic = i < c.weak ? -0.5 * static_cast<double>(i + 1) : 0.5;
            analyses[m].samples = {sample};
        }
        std::vector<Clip> row(s.project.clips.begin(), s.project.clips.end()), removed;
        LI::dropWeakShots(s.project, row, removed, analyses, LI::shotScorer(row, analyses));
        EXPECT_EQ(removed.size(), c.out) << c.count;
        // No shot may get lost: each one is either still in the row or among the removed.
        EXPECT_EQ(row.size() + removed.size(), c.count);
    }
}

// Asking to keep certain media is a narrow request. The reply has its own wording instead of
// "Improved your edit", and no other change is reported.
TEST(LocalImproverRun, KeepOnlyIsNarrowAndReportsTheMediaCount) {
    Sketch s;
    const Uuid a = s.asset(MediaKind::video, 20, "A"), b = s.asset(MediaKind::video, 20, "B");
    // The media take turns B after A, so keeping A leaves holes at 2 and 6 and not just a shorter
    // end.
    for (int i = 0; i < 4; ++i) s.add(ClipKind::video, s.v(1), i * 2, 2, i % 2 ? b : a);
    LocalRecipe recipe;
    recipe.keepOnly = {a};
    recipe.mediaNames = {"A"};
    auto outcome = LI::improve(s.project, {}, std::nullopt, recipe, std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(LI::replyLine(outcome), "Kept only A (2 shots out).");
    const auto left = onTrack(played(*outcome), s.v(1));
    ASSERT_EQ(left.size(), 2u);
    // The second shot of A began at 4. It moves to 2 because the shot of B before it is gone and
    // the gap is closed.
    EXPECT_NEAR(left[1].start, 2, 1e-9);
}

TEST(LocalImproverRun, ClearRestAndDoubledTitles) {
    Sketch s;
    shots(s, 2, 3, 20);
    // The two titles say the same and overlap from second 1 to 2. That makes the later one a
    // double, and the earlier one stays.
    s.add(ClipKind::text, s.v(2), 0, 2).text.string = "Hello";
    const Uuid copy = s.add(ClipKind::text, s.project.videoTracks.size() > 2 ? s.v(3) : s.v(2), 1, 2).id;
    // The title added last is the last clip in the project, so its text is set by index.
    s.project.clips.edit(s.project.clips.size() - 1).text.string = "Hello";
    LocalRecipe plain;
    auto outcome = LI::improve(s.project, {}, std::nullopt, plain, std::nullopt);
    ASSERT_TRUE(outcome);
    // The length is the same before and after: shots of 3 s are left alone by the pacing, and
    // titles don't count towards it.
    EXPECT_EQ(LI::replyLine(outcome), "Improved your edit: 6.0s to 6.0s, 1 doubled title out.");
    EXPECT_FALSE(clip(played(*outcome), copy));

    LocalRecipe clear;
    // With `clearRest` both titles go with the rest of the track, so the summary has no separate
    // count of doubled titles.
    clear.clearRest = true;
    outcome = LI::improve(s.project, {}, std::nullopt, clear, std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->summary, "6.0s to 6.0s, cleared everything else off the timeline");
    EXPECT_TRUE(onTrack(played(*outcome), s.v(2)).empty());
}

TEST(LocalImproverRun, TitlesPastTheNewEndAreRemovedOrTrimmed) {
    Sketch s;
    shots(s, 2, 5, 20);  // paced to 3 s each: new end 6
    // This title begins only 0.1 s before the new end and is removed whole. The next one, from 5
    // to 9, is kept and cut back to end at 6.
    const Uuid late = s.add(ClipKind::text, s.v(2), 5.9, 3).id;
    const Uuid across = s.add(ClipKind::text, s.v(2), 5, 4).id;
    // A text of its own keeps this title from counting as a double of the one it overlaps;
    // otherwise the wrong rule could take one of them out.
    s.project.clips.edit(s.project.clips.size() - 1).text.string = "Other";
    auto outcome = LI::improve(s.project, {}, std::nullopt, LocalRecipe{}, std::nullopt);
    ASSERT_TRUE(outcome);
    const Project after = played(*outcome);
    EXPECT_FALSE(clip(after, late));
    ASSERT_TRUE(clip(after, across));
    EXPECT_NEAR(clip(after, across)->end(), 6, 1e-9);
}

TEST(LocalImproverRun, FrameLooksAndExposure) {
    LocalRecipe vertical;
    vertical.frame = LocalRecipe::Frame::vertical;
    // Restricts the run to the frame, so the reply is the one word and an edit that already has
    // the frame leaves nothing to do.
    vertical.onlyAsked = true;
    for (bool alreadyVertical : {false, true}) {
        Sketch s;
        // The size is set before the run, so the request asks for what is already there and no
        // outcome comes back.
        if (alreadyVertical) LI::setFrameSize(s.project, 1080, 1920);
        shots(s, 2, 3, 20);
        auto outcome = LI::improve(s.project, {}, std::nullopt, vertical, std::nullopt);
        if (alreadyVertical) {
            EXPECT_FALSE(outcome);
            continue;
        }
        ASSERT_TRUE(outcome);
        EXPECT_EQ(LI::replyLine(outcome), "Vertical.");
        ASSERT_FALSE(outcome->plan.tasks.empty());
        // The change of frame has to be the first task of the plan.
        const auto& change = std::get<MagicEdit::Change>(outcome->plan.tasks[0].edit.value());
        EXPECT_EQ(change.label, "Vertical");
        EXPECT_EQ(played(*outcome).height, 1920);
    }
    // The most common look spreads over the shots; "none" takes looks off.
    Sketch s;
    const auto ids = shots(s, 3, 3, 20);
    // Only the second shot has a look. One use is enough to make it the most common, as shots
    // without a look don't compete.
    s.project.clips.edit(1).grade = ColorGrade{};
    s.project.clips.edit(1).grade->look = "Warm film";
    auto outcome = LI::improve(s.project, {}, std::nullopt, LocalRecipe{}, std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->summary, "9.0s to 9.0s, one look (Warm film)");
    // One task for each of the two shots that lacked the look; the shot that had it needs none.
    EXPECT_EQ(outcome->plan.tasks.size(), 2u);
    LocalRecipe off;
    off.look = "none";
    outcome = LI::improve(s.project, {}, std::nullopt, off, std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->summary, "9.0s to 9.0s, looks off");
    // The look was all this grade held, so taking it off leaves no grade at all instead of an
    // empty one.
    EXPECT_FALSE(clip(played(*outcome), ids[1])->grade);

    // A dark shot is brightened half a stop; one near mid-grey is left.
    for (double luma : {0.2, 0.4}) {
        Sketch dark;
        const Uuid m = dark.asset(MediaKind::video, 20, "dark");
        const Uuid id = dark.add(ClipKind::video, dark.v(1), 0, 3, m).id;
        LI::Analyses analyses{{m, {}}};
        // Both samples lie within the 3 s that the shot plays, so both speak for it.
        analyses[m].samples = {sampleAt(0.5, luma), sampleAt(1.5, luma)};
        outcome = LI::improve(dark.project, analyses, std::nullopt, LocalRecipe{}, std::nullopt);
        // Brightness was the only thing that could have changed here, so a shot that needs none
        // gives no outcome.
        if (luma > 0.3) {
            EXPECT_FALSE(outcome);
            continue;
        }
        ASSERT_TRUE(outcome);
        // `clip` returns a pointer, so the played project is held in a variable for as long as the
        // pointer is used.
        const Project brighter = played(*outcome);
        const Clip* after = clip(brighter, id);
        ASSERT_TRUE(after->grade);
        EXPECT_DOUBLE_EQ(after->grade->exposure, 0.5);
    }
}

// Speed is a road of its own with its own reply. At half speed the same footage takes twice the
// time, so 10 s become 20 s and no shot is paced or dropped.
TEST(LocalImproverRun, SpeedRoad) {
    Sketch s;
    shots(s, 2, 5, 30);
    LocalRecipe slow;
    slow.speed = 0.5;
    auto outcome = LI::improve(s.project, {}, std::nullopt, slow, std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(LI::replyLine(outcome), "Set every clip to 50% speed (10.0s to 20.0s).");
    for (const Clip& c : played(*outcome).clips) EXPECT_DOUBLE_EQ(c.speed, 0.5);

    Sketch same;
    // Puts both clips at the asked speed beforehand, so the request has nothing to change.
    for (const Uuid& id : shots(same, 2, 1.5, 30)) same.project.clips.editFirst([&](const Clip& c) {
        return c.id == id;
    })->speed = 1.5;
    LocalRecipe quick;
    quick.speed = 1.5;
    EXPECT_FALSE(LI::improve(same.project, {}, std::nullopt, quick, std::nullopt));
}

TEST(LocalImproverRun, NothingToWorkOnOrNothingToLevel) {
    // A title on V1 is not a shot, so there is nothing to shorten.
    Sketch titles;
    titles.add(ClipKind::text, titles.v(1), 0, 3);
    EXPECT_FALSE(LI::improve(titles.project, {}, std::nullopt, secondsRecipe(2), std::nullopt));

    Sketch locked;
    shots(locked, 2, 3, 20);
    // An open shot on V2 does not stand in for the locked V1: the run gives up instead of working
    // on another track.
    locked.add(ClipKind::video, locked.v(2), 0, 3, locked.asset(MediaKind::video, 20, "other"));
    locked.lock(locked.v(1));
    EXPECT_FALSE(LI::improve(locked.project, {}, std::nullopt, secondsRecipe(2), std::nullopt));

    Sketch s;
    shots(s, 2, 3, 20);
    Clip& sound = s.add(ClipKind::audio, s.a(1), 0, 6);
    sound.gainDB = -3;
    const Uuid soundID = sound.id;
    LocalRecipe level;
    level.levelAudio = true;
    // The reply goes by `levelGains`, which is still empty, and not by the clips on the audio
    // track.
    EXPECT_EQ(LI::replyLine(LI::improve(s.project, {}, std::nullopt, level, std::nullopt)),
              "There's no audio on the timeline to level.");
    // A difference of 0.04 dB counts as level already, so no change is planned.
    level.levelGains = {{soundID, -3.04}};
    EXPECT_EQ(LI::replyLine(LI::improve(s.project, {}, std::nullopt, level, std::nullopt)),
              "Your audio clips are already at the same level.");
    // Once something else was asked for and done, the reply tells of that alone and leaves out
    // that the levels were fine.
    level.look = "Mono";
    EXPECT_EQ(LI::replyLine(LI::improve(s.project, {}, std::nullopt, level, std::nullopt)), "One look (Mono).");
    // The look has to go again, or the next reply would speak of it too.
    level.look.reset();
    level.levelGains = {{soundID, -9}};
    auto outcome = LI::improve(s.project, {}, std::nullopt, level, std::nullopt);
    EXPECT_EQ(LI::replyLine(outcome), "Set 1 audio clip to the same level.");
    EXPECT_DOUBLE_EQ(clip(played(*outcome), soundID)->gainDB, -9);

    // Nothing to change on the general road.
    Sketch calm;
    // Shots of 3 s, with no analyses, looks, titles or repeats, give none of the general steps
    // anything to do.
    shots(calm, 2, 3, 20);
    EXPECT_FALSE(LI::improve(calm.project, {}, std::nullopt, LocalRecipe{}, std::nullopt));
}

// Two runs over one project must agree in every step, so nothing in the plan may hang on chance,
// such as newly drawn ids or the order of an unordered container.
TEST(LocalImproverRun, SameInputsGiveTheSamePlan) {
    Sketch s;
    shots(s, 12, 4, 20);
    auto a = LI::improve(s.project, {}, std::nullopt, secondsRecipe(10), std::nullopt);
    auto b = LI::improve(s.project, {}, std::nullopt, secondsRecipe(10), std::nullopt);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(LI::replyLine(a), LI::replyLine(b));
    ASSERT_EQ(a->plan.tasks.size(), b->plan.tasks.size());
    // Comparing the project after each task also catches two plans that reach the same end by
    // different steps.
    for (std::size_t i = 0; i < a->plan.tasks.size(); ++i) EXPECT_EQ(a->plan.tasks[i].after, b->plan.tasks[i].after);
    EXPECT_EQ(played(*a), played(*b));
}

}  // namespace
}  // namespace lumivane
