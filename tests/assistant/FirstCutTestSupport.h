/*
 * Builds small media libraries, plans a cut from them and checks the result, so that a test states
 * just its footage, recipe and expected shots. A test fills a Library, may wrap a song analysis
 * with withSong, and hands both to firstCut, which calls the planner. The returned optional has to
 * be tested before it is dereferenced for the expect helpers.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "assistant/AutoPlanner.h"
#include "support/FootageSketch.h"
#include "support/Sketch.h"

namespace lumivane::testsupport {

// A library for the first cut: items with their analyses, in library order.
struct Library {
    std::vector<AutoPlanner::Media> media;

    // The number in the name is the item's position in the library, counted across clips and
    // photos alike. The returned reference points into the vector, so adding another item can
    // leave it dangling.
    const MediaAsset& video(double duration, const ClipAnalysis& analysis, bool hasAudio = true) {
        media.emplace_back(libraryItem(MediaKind::video, duration, "clip" + std::to_string(media.size()), hasAudio), analysis);
        return media.back().first;
    }
    const MediaAsset& video(double duration, std::optional<double> created = std::nullopt) {
        return video(duration, footage(duration, created));
    }
    const MediaAsset& still(const ClipAnalysis::Sample& sample, std::optional<double> created = std::nullopt) {
        media.emplace_back(libraryItem(MediaKind::image, 0, "photo" + std::to_string(media.size())), stillPicture(sample, created));
        return media.back().first;
    }
};

inline std::optional<AutoPlanner::Music> withSong(const MusicAnalysis& analysis) {
    // The asset takes its length from the analysis, so a test that shortens the song must change
    // the analysis before calling this.
    return AutoPlanner::Music{libraryItem(MediaKind::audio, analysis.duration, "song"), analysis};
}

inline std::optional<EditDecision> firstCut(const Library& library, const LocalRecipe& recipe,
                                            const std::optional<AutoPlanner::Music>& music = std::nullopt) {
    return AutoPlanner::plan(Project{}, library.media, music, 0, recipe);
}

inline std::vector<double> durationsOf(const EditDecision& decision) {
    std::vector<double> out;
    for (const auto& shot : decision.shots) out.push_back(shot.duration);
    return out;
}

inline double lengthOf(const EditDecision& decision) {
    double total = 0;
    // Dissolves take nothing off: the length is the plain sum of the shots.
    for (const auto& shot : decision.shots) total += shot.duration;
    return total;
}

inline void expectDurations(const EditDecision& decision, const std::vector<double>& expected, const std::string& what) {
    // A failed ASSERT leaves this helper but not the calling test; here it keeps the loop from
    // indexing past the shots.
    ASSERT_EQ(decision.shots.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(decision.shots[i].duration, expected[i], 1e-9) << what << ", shot " << i;
}

// What holds for every cut laid on music: it starts on a beat that begins a bar, the shots add up to the
// music's length less its tail, the tempo is the song's, and shots with sound are lowered under it.
inline void expectOnTheBeats(const EditDecision& decision, const MusicAnalysis& song, const std::string& what) {
    ASSERT_TRUE(decision.music) << what;
    ASSERT_EQ(decision.bpm, song.bpm) << what;
    const auto& music = *decision.music;
    // The match is exact, with no tolerance: the start has to be a value copied from the beat
    // list.
    const auto beat = std::find(song.beats.begin(), song.beats.end(), music.source);
    ASSERT_NE(beat, song.beats.end()) << what << ": starts at " << music.source << ", not on a beat";
    const long index = beat - song.beats.begin();
    // Adding 4 keeps the remainder from going negative for beats before the bar phase: with phase
    // 3, beat 1 gives -2, then 2, so it begins no bar.
    EXPECT_EQ(((index - song.barPhase) % 4 + 4) % 4, 0) << what << ": beat " << index << " doesn't begin a bar";
    // The music outlasts the shots by whatever its fade-out has beyond 0.6 s; a fade of 1.6 s
    // means 1 s more music than picture.
    const double tail = music.fadeOut - 0.6;
    EXPECT_NEAR(lengthOf(decision), music.duration - tail, 1e-9) << what;
    for (const auto& shot : decision.shots) EXPECT_EQ(shot.gainDB, shot.asset.hasAudio ? -16 : 0) << what;
}

}  // namespace lumivane::testsupport
