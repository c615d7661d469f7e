// The improver's music: keeping, trimming and fading the song, adding one, cutting to its beats and
// turning the shots' own sound down under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "analysis/MusicAnalysis.h"
#include "assistant/LocalImprover.h"
#include "support/BeatSignals.h"
#include "support/FootageSketch.h"
#include "support/Sketch.h"
#include "support/TimelineSketch.h"

namespace lumivane {
namespace {

using namespace testsupport;
using LI = LocalImprover;

Project played(const LI::Outcome& outcome) { return applied(outcome.plan); }

Uuid numbered(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return *Uuid::parse(text);
}

// Ids 1, 2, 3 … in turn, so that plans can be compared.
std::function<Uuid()> counter() {
    auto next = std::make_shared<int>(0);
    return [next] { return numbered(++*next); };
}

// Shots of `length` seconds on V1, each with its sound linked on A1 at `gain` dB.
void shotsWithSound(Sketch& s, std::size_t count, double length, double gain = 0) {
    for (std::size_t i = 0; i < count; ++i) {
        const Uuid m = s.asset(MediaKind::video, 30, "shot" + std::to_string(i));
        const auto ids = s.pair(m, s.v(1), s.a(1), static_cast<double>(i) * length, length);
        s.project.clips.editFirst([&](const Clip& c) { return c.id == ids.second; })->gainDB = gain;
    }
}

TEST(LocalImproverMusic, ExistingMusicIsTrimmedFadedAndTheShotsDucked) {
    for (double gain : {-12.0, -6.0}) {
        Sketch s;
        shotsWithSound(s, 2, 5, gain);  // paced to 3 s each: new end 6
        Clip& song = s.add(ClipKind::audio, s.a(2), 0, 40, s.asset(MediaKind::audio, 60, "song"));
        song.fadeOut = 0.2;
        const Uuid songID = song.id;
        LocalRecipe recipe;
        recipe.music = LocalRecipe::Music::add;
        auto outcome = LI::improve(s.project, {}, std::nullopt, recipe, std::nullopt);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->summary, "10.0s to 6.0s, 2 shots trimmed");
        const Project after = played(*outcome);
        EXPECT_NEAR(clip(after, songID)->end(), 6, 1e-9);
        EXPECT_NEAR(clip(after, songID)->fadeOut, 0.9, 1e-9);  // 0.15 × 6
        for (const Clip& c : after.clips)
            if (c.trackID == s.a(1)) {
                EXPECT_DOUBLE_EQ(c.gainDB, gain < -10 ? gain : -16);
            }
    }
}

// A narrow request that keeps the cuts and only fits the music and lowers the shots' own sound under it
// says what it did in the focused reply.
TEST(LocalImproverMusic, ANarrowAddWithMusicPresentStillSaysWhatHappened) {
    const struct {
        double musicLength;
        const char* reply;
    } cases[] = {
        {40, "Music trimmed to the end and faded out, the shots' sound lowered under it."},
        {5, "Music faded out, the shots' sound lowered under it."},
    };
    for (const auto& c : cases) {
        Sketch s;
        shotsWithSound(s, 2, 3);
        const Uuid songID =
            s.add(ClipKind::audio, s.a(2), 0, c.musicLength, s.asset(MediaKind::audio, 60, "song")).id;
        LocalRecipe recipe;
        recipe.music = LocalRecipe::Music::add;
        recipe.onlyAsked = true;
        auto outcome = LI::improve(s.project, {}, std::nullopt, recipe, std::nullopt);
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->focused);
        EXPECT_EQ(LI::replyLine(outcome), c.reply) << c.musicLength;
        const Project after = played(*outcome);
        EXPECT_NEAR(clip(after, songID)->end(), std::min(c.musicLength, 6.0), 1e-9);
        for (const Clip& sound : after.clips)
            if (sound.trackID == s.a(1)) {
                EXPECT_DOUBLE_EQ(sound.gainDB, -16);
            }
    }
}

TEST(LocalImproverMusic, NoSongToAddIsANotice) {
    Sketch s;
    shotsWithSound(s, 2, 3);
    LocalRecipe recipe;
    recipe.music = LocalRecipe::Music::add;
    recipe.onlyAsked = true;
    auto outcome = LI::improve(s.project, {}, song(120, 40), recipe, std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->notes, std::vector<std::string>{"there's no music in your Media to add"});
    EXPECT_EQ(LI::replyLine(outcome), "There's no music in your Media to add.");
}

TEST(LocalImproverMusic, AnAddedSongStartsOnABarAndStopsAtItsEnd) {
    struct Case {
        int barPhase;
        double songLength, expectedSource, expectedDuration;
    };
    // Beats every 0.5 s. Twenty 6 s shots paced to 3.6 s make a 72 s edit; a 60 s song from beat 2
    // (1 s in) has only 59 s to give.
    const std::vector<Case> cases{{2, 300, 1.0, 72}, {5, 300, 0.5, 72}, {2, 60, 1.0, 59}};
    for (const Case& c : cases) {
        Sketch s;
        shotsWithSound(s, 20, 6);
        MediaAsset track = libraryItem(MediaKind::audio, c.songLength, "song");
        s.project.assets.push_back(track);
        LocalRecipe recipe;
        recipe.music = LocalRecipe::Music::add;
        MusicAnalysis beats = song(120, 8, 5, c.barPhase);  // 8 beats: no beat walk
        auto outcome = LI::improve(s.project, {}, beats, recipe, track, counter());
        ASSERT_TRUE(outcome);
        EXPECT_NE(outcome->summary.find("music added"), std::string::npos);
        EXPECT_EQ(outcome->summary.find("cut to the beat"), std::string::npos);
        const Project after = played(*outcome);
        const Clip* added = clip(after, numbered(1));
        ASSERT_TRUE(added);
        EXPECT_DOUBLE_EQ(added->sourceStart, c.expectedSource);
        EXPECT_NEAR(added->duration, c.expectedDuration, 1e-9);
        EXPECT_EQ(added->trackID, s.a(2));
    }
}

TEST(LocalImproverMusic, AFullTimelineGetsANewTrackFirst) {
    Sketch s;
    shotsWithSound(s, 2, 3);
    s.add(ClipKind::audio, s.a(2), 0, 2);
    MediaAsset track = libraryItem(MediaKind::audio, 120, "song");
    s.project.assets.push_back(track);
    LocalRecipe recipe;
    recipe.music = LocalRecipe::Music::add;
    auto outcome = LI::improve(s.project, {}, song(120, 8), recipe, track, counter());
    ASSERT_TRUE(outcome);
    const Project after = played(*outcome);
    ASSERT_EQ(after.audioTracks.size(), 3u);
    EXPECT_EQ(after.audioTracks.back().id, numbered(2));
    EXPECT_EQ(clip(after, numbered(1))->trackID, numbered(2));
    // The same inputs give the same plan.
    auto again = LI::improve(s.project, {}, song(120, 8), recipe, track, counter());
    EXPECT_EQ(LI::replyLine(again), LI::replyLine(outcome));
    EXPECT_EQ(played(*again), after);
}

TEST(LocalImproverMusic, CutsLandOnBeatsAndTheLastOnABar) {
    Sketch s;
    shotsWithSound(s, 3, 4);  // paced to 2.5 s
    Clip& music = s.add(ClipKind::audio, s.a(2), 0, 30, s.asset(MediaKind::audio, 60, "song"));
    music.fadeOut = 2;
    const auto outcome = LI::improve(s.project, {}, song(120, 60), LocalRecipe{}, std::nullopt);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->summary, "12.0s to 8.0s, 3 shots trimmed, cut to the beat");
    const Project after = played(*outcome);
    std::vector<double> ends;
    for (const Clip& c : after.clips)
        if (c.trackID == s.v(1)) ends.push_back(c.end());
    std::sort(ends.begin(), ends.end());
    // 2.5 and 5 are beats; the last shot wants 7.5 but takes the downbeat at 8.
    EXPECT_EQ(ends, (std::vector<double>{2.5, 5, 8}));

    // A narrow request that asks no length or pace keeps its cuts.
    LocalRecipe narrow;
    narrow.onlyAsked = true;
    narrow.look = "Mono";
    auto kept = LI::improve(s.project, {}, song(120, 60), narrow, std::nullopt);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->summary, "one look (Mono)");
}

TEST(LocalImproverMusic, WithoutMusicTheShotSoundFadesInAndOut) {
    Sketch s;
    shotsWithSound(s, 2, 3);
    const auto outcome = LI::improve(s.project, {}, std::nullopt, LocalRecipe{}, std::nullopt);
    ASSERT_TRUE(outcome);
    std::vector<Clip> sound;
    for (const Clip& c : played(*outcome).clips)
        if (c.trackID == s.a(1)) sound.push_back(c);
    ASSERT_EQ(sound.size(), 2u);
    EXPECT_DOUBLE_EQ(sound[0].fadeIn, 0.3);
    EXPECT_DOUBLE_EQ(sound[1].fadeOut, 0.6);
}

class ImproverOnAnalysedMusic : public MediaFixtureSuite {};

TEST_F(ImproverOnAnalysedMusic, AnAddedSongBetweenSilencesStartsAndIsCutWhileItPlays) {
    // 22.5 s of a drum loop between 20 s of silence before and after, as the analysis reads it from a
    // file: the song comes in where its music starts, and every cut lands on one of its beats (or
    // off-beats) while it plays.
    const BeatSignal signal{BeatKind::loop, 72.5, 20, 62.5, 20};
    const auto analysis = MusicAnalysis::load(makeBeatFile(fixtures->folder(), "loop72-in-silence.wav", signal).string());
    ASSERT_TRUE(analysis);
    Sketch s;
    shotsWithSound(s, 4, 4);
    MediaAsset track = libraryItem(MediaKind::audio, analysis->duration, "song");
    s.project.assets.push_back(track);
    LocalRecipe recipe;
    recipe.music = LocalRecipe::Music::add;
    const auto outcome = LI::improve(s.project, {}, *analysis, recipe, track, counter());
    ASSERT_TRUE(outcome);
    EXPECT_NE(outcome->summary.find("cut to the beat"), std::string::npos) << outcome->summary;
    const Project after = played(*outcome);
    const Clip* added = clip(after, numbered(1));
    ASSERT_TRUE(added);
    EXPECT_TRUE(whileItPlays(signal, added->sourceStart)) << "the song comes in at " << added->sourceStart;
    EXPECT_LE(offTheBeats(signal, added->sourceStart), 0.07) << "the song comes in at " << added->sourceStart;
    for (const Clip& c : after.clips) {
        if (c.trackID != s.v(1)) continue;
        const double second = added->sourceStart + (c.end() - added->start);
        EXPECT_TRUE(whileItPlays(signal, second)) << "a cut at " << second << " s of the song";
        // Cuts lie on frames of the project's rate, a frame or so off the beat.
        EXPECT_LE(offTheBeats(signal, second), 0.07 + 1.0 / 30) << "a cut at " << second << " s of the song";
    }
}

}  // namespace
}  // namespace lumivane
