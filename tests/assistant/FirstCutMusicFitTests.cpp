// The first cut finished: the last bar, enough music, where the music starts, shots on the beats,
// dissolves, the music's tail, ducking, shots kept inside their media, title and look.
#include <gtest/gtest.h>

#include <numeric>

#include "FirstCutTestSupport.h"
#include "analysis/MusicAnalysis.h"
#include "support/BeatSignals.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Shot = EditDecision::Shot;
using Cut = AutoPlanner::Cut;

Shot shotOf(const MediaAsset& asset, double source, double duration) {
    Shot s;
    s.asset = asset;
    s.source = source;
    s.duration = duration;
    return s;
}

// A cut of shots from media of their own (30 s videos with sound), each starting at 1 s, lasting its
// beats at 120 bpm.
Cut cutOfBeats(const std::vector<int>& counts, double beat = 0.5, int grid = 1) {
    Cut cut;
    for (int c : counts) cut.shots.push_back(shotOf(libraryItem(MediaKind::video, 30, "clip"), 1, c * beat));
    cut.beatCounts = counts;
    cut.beat = beat;
    cut.grid = grid;
    return cut;
}

int beatsOf(const EditDecision& decision, double beat = 0.5) {
    return static_cast<int>(std::lround(lengthOf(decision) / beat));
}

TEST(FirstCutMusicFit, TheLastBarIsCompletedOrGivenBack) {
    const MusicAnalysis tune = song(120, 64);
    struct Case {
        const char* what;
        std::vector<int> counts;
        MediaAsset lastMedia;
        double lastSource;
        std::optional<Shot> neighbour;  // another shot of the last shot's media, put first
        bool every, seconds;
        int beats;
        std::size_t shots;
        double lastStart;
    };
    const MediaAsset roomy = libraryItem(MediaKind::video, 30, "roomy");
    const MediaAsset roomBefore = libraryItem(MediaKind::video, 6.5, "before");
    const MediaAsset cramped = libraryItem(MediaKind::video, 2, "cramped");
    const MediaAsset snug = libraryItem(MediaKind::video, 4, "snug");  // room for 4 beats from 0.2, not 7
    const MediaAsset photo = libraryItem(MediaKind::image, 0, "photo");
    const std::vector<int> eighteen = {4, 2, 2, 4, 4, 2};
    const std::vector<Case> cases = {
        {"room after it", eighteen, roomy, 5, {}, false, false, 20, 6, 5},
        {"room only before it", eighteen, roomBefore, 5, {}, false, false, 20, 6, 4},
        {"no room: its 2 beats are the rest, it goes", eighteen, cramped, 0.5, {}, false, false, 16, 5, 0},
        {"another shot of it within 0.1 s", eighteen, roomy, 5, shotOf(roomy, 6.05, 1), false, false, 16, 5, 0},
        {"another shot of it 0.1 s away", eighteen, roomy, 5, shotOf(roomy, 7.1, 1), false, false, 20, 6, 5},
        {"every clip is kept", eighteen, cramped, 0.5, {}, true, false, 18, 6, 0.5},
        {"longer than the rest: the rest comes off", {4, 2, 2, 4, 4, 5}, snug, 0.2, {}, false, false, 20, 6, 0.2},
        {"a still always fits", eighteen, photo, 0, {}, false, false, 20, 6, 0},
        {"every clip and a length: left as it is", eighteen, cramped, 0.5, {}, true, true, 18, 6, 0.5},
    };
    for (const auto& c : cases) {
        Cut cut = cutOfBeats(c.counts);
        if (c.neighbour) cut.shots.front() = *c.neighbour;
        cut.shots.back() = shotOf(c.lastMedia, c.lastSource, c.counts.back() * 0.5);
        LocalRecipe recipe;
        recipe.every = c.every;
        if (c.seconds) recipe.seconds = 60;
        const auto decision = AutoPlanner::finish(cut, recipe, withSong(tune));
        EXPECT_EQ(beatsOf(decision), c.beats) << c.what;
        ASSERT_EQ(decision.shots.size(), c.shots) << c.what;
        if (c.shots == 6) {
            EXPECT_DOUBLE_EQ(decision.shots.back().source, c.lastStart) << c.what;
        }
        expectOnTheBeats(decision, tune, c.what);
    }
}

TEST(FirstCutMusicFit, ShotsGoUntilTheMusicHasEnoughBeats) {
    const MusicAnalysis twenty = song(120, 20);
    const auto decision = AutoPlanner::finish(cutOfBeats({4, 4, 4, 4, 4, 4}), LocalRecipe{}, withSong(twenty));
    EXPECT_LE(beatsOf(decision), 17);
    EXPECT_EQ(decision.shots.size(), 4u);
    expectOnTheBeats(decision, twenty, "24 beats on 20");

    // One shot is never dropped by that rule; one that can't fit leaves the cut without music.
    const auto lone = AutoPlanner::finish(cutOfBeats({24}), LocalRecipe{}, withSong(twenty));
    ASSERT_EQ(lone.shots.size(), 1u);
    EXPECT_FALSE(lone.music);
    EXPECT_FALSE(lone.bpm);
    EXPECT_EQ(lone.shots[0].gainDB, 0);
}

TEST(FirstCutMusicFit, ALateBarPhaseNeverReadsPastTheBeats) {
    // 12 beats, bars from beat 3: with every clip and a length the last bar is left alone, and no bar start
    // leaves room for 9 beats. Starting at beat 3 would end on beat 12, past the list: the last shot goes.
    MusicAnalysis late = song(120, 12, 5, 3);
    LocalRecipe recipe;
    recipe.every = true;
    recipe.seconds = 4;
    const auto decision = AutoPlanner::finish(cutOfBeats({5, 4}), recipe, withSong(late));
    ASSERT_EQ(decision.shots.size(), 1u);
    EXPECT_EQ(beatsOf(decision), 5);
    expectOnTheBeats(decision, late, "late phase");
    EXPECT_EQ(decision.music->source, late.beats[3]);

    // A single long shot that doesn't fit from the phase on: the cut goes without music.
    const auto alone = AutoPlanner::finish(cutOfBeats({9}), recipe, withSong(late));
    ASSERT_EQ(alone.shots.size(), 1u);
    EXPECT_FALSE(alone.music);
    EXPECT_EQ(alone.shots[0].duration, 4.5) << "as placed";
    EXPECT_EQ(alone.shots[0].gainDB, 0);

    // No energies: no bar start qualifies, and the music starts at the phase when the cut fits from there.
    MusicAnalysis quiet = song(120, 40, 5, 2);
    quiet.energy.clear();
    const auto fromPhase = AutoPlanner::finish(cutOfBeats({4, 4}), LocalRecipe{}, withSong(quiet));
    expectOnTheBeats(fromPhase, quiet, "no energies");
    EXPECT_EQ(fromPhase.music->source, quiet.beats[2]);

    // A phase outside 0…3 keeps to the same bars.
    for (int phase : {-1, 5, 7}) {
        MusicAnalysis odd = song(120, 40, 5, phase);
        const auto decision = AutoPlanner::finish(cutOfBeats({4, 2, 2}), LocalRecipe{}, withSong(odd));
        expectOnTheBeats(decision, odd, "phase " + std::to_string(phase));
    }
}

TEST(FirstCutMusicFit, TheMusicStartsOnTheStrongestBar) {
    struct Case {
        const char* what;
        int phase;
        std::function<float(std::size_t)> energy;
        std::size_t startBeat;
    };
    const std::vector<Case> cases = {
        {"even loudness: the first bar loses its 0.05, later ties keep the earlier", 0, {}, 4},
        {"even loudness, phase 2", 2, {}, 6},
        {"the loud part", 0, [](std::size_t i) { return i >= 16 ? 0.9f : 0.2f; }, 16},
        {"a lift over the two bars before", 1, [](std::size_t i) { return i >= 21 && i < 29 ? 0.8f : 0.3f; }, 21},
    };
    for (const auto& c : cases) {
        const MusicAnalysis tune = song(120, 60, 5, c.phase, 0, c.energy);
        const auto decision = AutoPlanner::finish(cutOfBeats({4, 4}), LocalRecipe{}, withSong(tune));
        expectOnTheBeats(decision, tune, c.what);
        EXPECT_EQ(decision.music->source, tune.beats[c.startBeat]) << c.what;
    }
}

TEST(FirstCutMusicFit, ShotLengthsComeFromTheBeatTimes) {
    // Uneven beats: durations are differences of the real beat times, not counts × the beat.
    MusicAnalysis uneven = song(120, 40, 5, 0);
    for (std::size_t i = 0; i < uneven.beats.size(); ++i) uneven.beats[i] += (i % 2) * 0.1;
    const auto decision = AutoPlanner::finish(cutOfBeats({3, 2, 3}), LocalRecipe{}, withSong(uneven));
    expectOnTheBeats(decision, uneven, "uneven");
    const std::size_t k0 = 4;
    EXPECT_DOUBLE_EQ(decision.shots[0].duration, uneven.beats[k0 + 3] - uneven.beats[k0]);
    EXPECT_DOUBLE_EQ(decision.shots[1].duration, uneven.beats[k0 + 5] - uneven.beats[k0 + 3]);

    // A halved beat: midpoints between the beats, energies twice, bars of 8 half beats; no dissolves.
    MusicAnalysis halved = uneven;
    halved.barPhase = 1;
    const auto fine = AutoPlanner::finish(cutOfBeats({1, 3, 2, 4, 4, 2}, 0.25, 2), LocalRecipe{}, withSong(halved));
    expectOnTheBeats(fine, halved, "halved beat");
    EXPECT_EQ(fine.music->source, halved.beats[5]) << "half-beat 10: the second bar start, the first losing 0.05";
    const double mid = (halved.beats[5] + halved.beats[6]) * 0.5;
    EXPECT_DOUBLE_EQ(fine.shots[0].duration, mid - halved.beats[5]);
    EXPECT_DOUBLE_EQ(fine.shots[1].duration, halved.beats[7] - mid);
    for (const auto& shot : fine.shots) EXPECT_FALSE(shot.dissolve);
}

TEST(FirstCutMusicFit, MusicRunsOnPastTheCutAndFades) {
    struct Case {
        double after;  // seconds the song goes on after the cut's last beat
        double duration, fadeOut;
    };
    const std::vector<Case> cases = {{5, 4 + 1.2, 1.8}, {0.5, 4 + 0.5, 1.1}, {0, 4, 0.6}, {-0.3, 4, 0.6}};
    // A song whose sound starts 10 s into its file rings out the same: its beats count the file's seconds,
    // its analysed length stays a length.
    for (const double late : {0.0, 10.0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.after << " s after the cut, the sound from " << late << " s");
            // 11 beats: only bar start 0 leaves room for 8 beats, so the cut ends on beat 8 (4 s).
            MusicAnalysis tune = song(120, 11);
            tune.duration = 4 + c.after;
            for (double& beat : tune.beats) beat += late;
            auto music = withSong(tune);
            if (late > 0) {
                music->first.contentStart = late;
                music->first.endSecond = late + tune.duration;
            }
            const auto decision = AutoPlanner::finish(cutOfBeats({4, 4}), LocalRecipe{}, music);
            ASSERT_TRUE(decision.music);
            EXPECT_EQ(decision.music->source, late);
            EXPECT_NEAR(decision.music->duration, c.duration, 1e-12);
            EXPECT_NEAR(decision.music->fadeOut, c.fadeOut, 1e-12);
            EXPECT_EQ(decision.music->asset.name, "song");
            EXPECT_NEAR(lengthOf(decision), 4, 1e-12);
        }
    }
}

TEST(FirstCutMusicFit, DissolvesFallOnPhrasesOrEveryFourthShot) {
    const MusicAnalysis tune = song(120, 200);
    const std::vector<int> counts = {4, 4, 4, 4, 8, 4, 4, 2, 2, 4, 4, 4, 8};
    const auto music = AutoPlanner::finish(cutOfBeats(counts), LocalRecipe{}, withSong(tune));
    expectOnTheBeats(music, tune, "phrases");
    ASSERT_EQ(music.shots.size(), counts.size());
    int offset = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        EXPECT_EQ(music.shots[i].dissolve, i > 0 && offset % 16 == 0) << "shot " << i << " at beat " << offset;
        offset += counts[i];
    }

    const Cut nine = cutOfBeats(std::vector<int>(9, 2));
    const auto silent = AutoPlanner::finish(nine, LocalRecipe{}, std::nullopt);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(silent.shots[i].dissolve, i == 4 || i == 8) << i;
    const auto beatless = AutoPlanner::finish(nine, LocalRecipe{}, withSong(song(120, 0)));
    EXPECT_EQ(beatless, silent) << "music without beats is no music";
}

TEST(FirstCutMusicFit, OwnSoundGoesDownUnderMusicOnly) {
    Cut cut = cutOfBeats({4, 4, 4, 4});
    cut.shots[1].asset.hasAudio = false;
    cut.shots[2] = shotOf(libraryItem(MediaKind::image, 0, "photo"), 0, 2);
    const auto music = AutoPlanner::finish(cut, LocalRecipe{}, withSong(song(120, 60)));
    EXPECT_EQ(music.shots[0].gainDB, -16);
    EXPECT_EQ(music.shots[1].gainDB, 0);
    EXPECT_EQ(music.shots[2].gainDB, 0);
    EXPECT_EQ(music.shots[3].gainDB, -16);
    const auto none = AutoPlanner::finish(cut, LocalRecipe{}, std::nullopt);
    for (const auto& shot : none.shots) EXPECT_EQ(shot.gainDB, 0);
}

TEST(FirstCutMusicFit, VideoShotsStayInsideTheirMedia) {
    Cut cut;
    cut.shots = {shotOf(libraryItem(MediaKind::video, 10, "long"), 9.5, 2), shotOf(libraryItem(MediaKind::video, 1, "short"), 0.5, 2),
                 shotOf(libraryItem(MediaKind::image, 0, "photo"), 3, 2), shotOf(libraryItem(MediaKind::video, 10, "fine"), 4, 2)};
    const auto decision = AutoPlanner::finish(cut, LocalRecipe{}, std::nullopt);
    EXPECT_DOUBLE_EQ(decision.shots[0].source, 10 - contentEndMargin - 2) << "moved to end the margin before the media's end";
    EXPECT_EQ(decision.shots[1].source, 0) << "never before 0";
    EXPECT_EQ(decision.shots[2].source, 3) << "stills are not moved";
    EXPECT_EQ(decision.shots[3].source, 4);
}

TEST(FirstCutMusicFit, TitleAndLookFromTheRecipe) {
    struct Case {
        std::optional<std::string> title, look;
        std::string expectedTitle, expectedLook;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, "", ""},
        {"", "none", "Title", ""},
        {"Our summer", "Warm film", "Our summer", "Warm film"},
    };
    for (bool atEnd : {false, true})
        for (const auto& c : cases) {
            LocalRecipe recipe;
            recipe.title = c.title;
            recipe.look = c.look;
            recipe.titleAtEnd = atEnd;
            const auto decision = AutoPlanner::finish(cutOfBeats({4}), recipe, std::nullopt);
            EXPECT_EQ(decision.title, c.expectedTitle);
            EXPECT_EQ(decision.look, c.expectedLook);
            EXPECT_EQ(decision.titleAtEnd, atEnd);
        }
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

using namespace testsupport;

class FirstCutOnAnalysedMusic : public MediaFixtureSuite {};

TEST_F(FirstCutOnAnalysedMusic, CutsFallOnTheBeatsOfClicksAndDrumLoops) {
    // The music as the analysis reads it from a file: the music starts on one of its beats and every cut
    // lands on one (or, where the pace halves the beat, on an off-beat), never between them, nor before
    // the music starts or after it ends.
    const struct {
        BeatSignal signal;
        const char* file;
    } rows[] = {
        {{BeatKind::clicks, 120, 0, 40}, "clicks120.wav"},
        {{BeatKind::loop, 120, 0, 40}, "loop120.m4a"},
        {{BeatKind::loop, 96, 0.25, 40}, "loop96-late.wav"},
        // 22.5 s of music between 20 s of silence before and after: the cut plays only while it does.
        {{BeatKind::loop, 72.5, 20, 62.5, 20}, "loop72-in-silence.wav"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(describe(row.signal));
        const auto analysis = MusicAnalysis::load(makeBeatFile(fixtures->folder(), row.file, row.signal).string());
        ASSERT_TRUE(analysis);
        Library library;
        for (int i = 0; i < 8; ++i) library.video(12);
        const auto decision = firstCut(library, LocalRecipe{}, withSong(*analysis));
        ASSERT_TRUE(decision);
        expectOnTheBeats(*decision, *analysis, "first cut");
        double cut = decision->music->source;
        EXPECT_LE(offTheBeats(row.signal, cut), 0.07) << "the music starts at " << cut;
        EXPECT_TRUE(whileItPlays(row.signal, cut)) << "the music starts at " << cut;
        for (const auto& shot : decision->shots) {
            cut += shot.duration;
            EXPECT_LE(offTheBeats(row.signal, cut), 0.07) << "a cut at " << cut << " s of the music";
            EXPECT_TRUE(whileItPlays(row.signal, cut)) << "a cut at " << cut << " s of the music";
        }
    }
}

}  // namespace
}  // namespace lumivane
