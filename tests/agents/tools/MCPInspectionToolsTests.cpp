// "analyze_media" on fixture analyses (the moment scoring it reports: tests/assistant).
#include <gtest/gtest.h>

#include "agents/tools/MCPInspectionTools.h"
#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Sample = ClipAnalysis::Sample;

// Sharpness and colour are the same in every sample, so the samples of a test differ only in time,
// brightness and faces.
Sample sample(double time, double luma = 0.45, int faces = 0) {
    Sample s;
    s.time = time;
    s.luma = luma;
    s.sharpness = 100;
    s.color = 0.5;
    s.faces = faces;
    return s;
}

std::vector<double> barStarts(int barPhase, int beats) {
    MusicAnalysis music;
    music.bpm = 120;
    for (int i = 0; i < beats; ++i) music.beats.push_back(i * 0.5);
    music.barPhase = barPhase;
    std::vector<double> out;
    // The answer needs a name of its own: the loop below walks a reference into it, which would
    // dangle if it pointed into a temporary.
    const nlohmann::json answer = MCPInspectionTools::musicJSON(music);
    for (const auto& t : answer["bar_starts"]) out.push_back(t.get<double>());
    return out;
}

// A bar has four beats, and a phase beyond the first bar is brought back into it: 5 becomes 1, so
// bars start at beats 1, 5 and 9. The 400 beats hold 100 bars, of which 80 are reported.
TEST(MCPInspectionTools, BarStartsFollowTheBarPhaseBothWaysAndStopAt80) {
    EXPECT_EQ(barStarts(2, 12), (std::vector<double>{1, 3, 5})) << "beats 2, 6, 10";
    EXPECT_EQ(barStarts(5, 12), (std::vector<double>{0.5, 2.5, 4.5})) << "beats 1, 5, 9";
    EXPECT_EQ(barStarts(0, 400).size(), 80u);
    // Without any beats the length still follows from the tempo, 60 / 100 = 0.6 s, and the first
    // beat is given as 0.
    MusicAnalysis none;
    none.bpm = 100;
    EXPECT_EQ(MCPInspectionTools::musicJSON(none),
              nlohmann::json({{"bpm", 100}, {"beat_length", 0.6}, {"beat_count", 0}, {"first_beat", 0}, {"bar_starts", nlohmann::json::array()}}));
}

TEST(MCPInspectionTools, AnalyzeMediaAnswersByKind) {
    ToolFixture f;
    Sketch s;
    s.asset(MediaKind::video, 6, "beach");
    s.asset(MediaKind::image, 0, "photo");
    s.asset(MediaKind::audio, 30, "song");
    s.asset(MediaKind::video, 6, "lost");
    s.asset(MediaKind::audio, 6, "six_seconds");
    s.asset(MediaKind::audio, 6.5, "six_and_a_half");
    f.load(s.project);
    // The loaders are replaced, so no file is read and each item's answer follows from its path
    // and kind alone. A path with "lost" in it stands for a file that can't be analysed.
    f.seams.loadClip = [](const std::string& path, MediaKind kind) -> std::optional<ClipAnalysis> {
        if (path.find("lost") != std::string::npos) return std::nullopt;
        ClipAnalysis a;
        // The analysis ends at 6.5 s while the videos last 6 s, and at 5 s for a photo that lasts
        // 0. This lets the test tell which of the two lengths is reported.
        a.endSecond = kind == MediaKind::image ? 5 : 6.5;
        for (double t = 0.1; t < a.endSecond; t += 0.25) a.samples.push_back(sample(t, 0.4));
        if (kind == MediaKind::image) {
            // One marked sample, the first, is enough here for the photo to be reported as a
            // screenshot or document.
            a.samples.front().utility = true;
            // Zero is a real date, the start of 2001, and must not be mistaken for a missing one.
            // The videos leave it unset and get no "filmed" key.
            a.created = 0;
        }
        return a;
    };
    f.seams.loadMusic = [](const std::string&) { return std::optional<MusicAnalysis>(); };

    // The text "3" is ignored and the moments are 2 s long, three of which fit into 6 s. The
    // number 3 further down gives two moments.
    const auto beach = jsonOf(f.call("analyze_media", {{"asset_id", "beach"}, {"moment_length", "3"}}));
    EXPECT_EQ(beach["duration"], 6) << "the shorter of the analysis and the item";
    ASSERT_EQ(beach["best_moments"].size(), 3u) << beach.dump();
    EXPECT_EQ(beach["best_moments"][0]["end"].get<double>() - beach["best_moments"][0]["start"].get<double>(), 2)
        << "a moment_length that is text counts as absent";
    EXPECT_EQ(beach["average_brightness"], 0.4);
    EXPECT_EQ(beach["has_faces"], false);
    EXPECT_FALSE(beach.contains("filmed") || beach.contains("looks_like_a_screenshot_or_document") || beach.contains("bpm"));
    EXPECT_EQ(jsonOf(f.call("analyze_media", {{"asset_id", "beach"}, {"moment_length", 3}}))["best_moments"].size(), 2u);

    const auto photo = jsonOf(f.call("analyze_media", {{"asset_id", "photo"}}));
    EXPECT_EQ(photo["filmed"], "2001-01-01T00:00:00Z");
    EXPECT_EQ(photo["looks_like_a_screenshot_or_document"], true);
    EXPECT_EQ(photo["duration"], 0) << "a photo lasts no time in the library";

    EXPECT_EQ(refusalOf(f.call("analyze_media", {{"asset_id", "lost"}})), "Couldn't look at lost.");
    EXPECT_EQ(refusalOf(f.call("analyze_media", {{"asset_id", "song"}})), "Couldn't read the sound in song.");
    // Too short for an analysis, said as such; longer, the sound itself is what failed.
    EXPECT_EQ(refusalOf(f.call("analyze_media", {{"asset_id", "six_seconds"}})),
              "six_seconds is too short for its beats to be found: it lasts 6.0 seconds, and more than 6 seconds are "
              "needed.");
    EXPECT_EQ(refusalOf(f.call("analyze_media", {{"asset_id", "six_and_a_half"}})),
              "Couldn't read the sound in six_and_a_half.");
    // Replacing the loader is enough for the same item to succeed after its refusal. The beat
    // length is 60 / 90, rounded to 0.667, and two beats make up a single bar start.
    f.seams.loadMusic = [](const std::string&) {
        MusicAnalysis m;
        m.bpm = 90;
        m.beats = {0.25, 0.9};
        return std::optional<MusicAnalysis>(m);
    };
    EXPECT_EQ(jsonOf(f.call("analyze_media", {{"asset_id", "song"}})),
              nlohmann::json({{"bpm", 90}, {"beat_length", 0.667}, {"beat_count", 2}, {"first_beat", 0.25}, {"bar_starts", {0.25}}}));
}

// A file whose content starts 10 s in and runs 4 s, its first second of content the brightest: every
// moment lies inside the content, scored on what is inside it, so the bright second opens the best one.
TEST(MCPInspectionTools, MomentsOfALateFileLieInsideItsContent) {
    ToolFixture f;
    Sketch s;
    s.asset(MediaKind::video, 14, "late");
    // The content runs from 10 to 14 s, so the reported duration is 14 - 10 = 4 while the moments
    // keep the file's own times.
    s.project.assets.edit(0).contentStart = 10;
    f.load(s.project);
    f.seams.loadClip = [](const std::string&, MediaKind) -> std::optional<ClipAnalysis> {
        ClipAnalysis a;
        a.endSecond = 14;
        // Samples lie every quarter of a second from 10.125 to 13.875. The four before 11 s have
        // luma 0.45 and the rest 0.1, which leaves only the first second bright.
        for (double t = 10.125; t < 14 - 0.04; t += 0.25) a.samples.push_back(sample(t, t < 11 ? 0.45 : 0.1));
        return a;
    };
    // With 1 s the best moment is the bright second itself. With 2 s it is half dark, yet 10 to 12
    // still wins, as any later start would hold less of the bright part.
    for (const double length : {2.0, 1.0}) {
        SCOPED_TRACE(length);
        const auto late = jsonOf(f.call("analyze_media", {{"asset_id", "late"}, {"moment_length", length}}));
        EXPECT_EQ(late["duration"], 4);
        const auto& moments = late["best_moments"];
        ASSERT_FALSE(moments.empty()) << late.dump();
        for (const auto& m : moments) {
            EXPECT_GE(m["start"].get<double>(), 10) << m.dump();
            EXPECT_LE(m["end"].get<double>(), 14) << m.dump();
        }
        EXPECT_EQ(moments[0]["start"], 10) << "the bright first second opens the best moment";
        EXPECT_EQ(moments[0]["end"], 10 + length);
    }
}

}  // namespace
}  // namespace lumivane
