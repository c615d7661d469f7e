// Every reader that keeps a span of a file's seconds inside its content goes through one rule
// (SourceBounds::keep and holds, ending contentEndMargin before the end; clips and moments may reach the
// end itself). Here each of them meets a file whose content runs from 10 s to 14 s of its clock, in the
// situations that used to slip past: a freeze frame, a reversed clip, a ramp, a speed, a clip stored from
// 0, a late song and an analysis cached before; and a file whose content starts at 0 comes out as before.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "agents/ContactSheet.h"
#include "agents/tools/ToolTestSupport.h"
#include "assistant/AutoPlanner.h"
#include "assistant/LocalImprover.h"
#include "assistant/LocalPointed.h"
#include "library/LibraryText.h"
#include "media/ScrubStrips.h"
#include "model/ClipDefaults.h"
#include "model/Normalize.h"
#include "model/SourceBounds.h"
#include "support/FootageSketch.h"
#include "support/Sketch.h"
#include "support/TimelineSketch.h"
#include "timeline/FilmstripPlan.h"
#include "timeline/TimelineTrim.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Span = std::pair<double, double>;  // (first second, length) of what a reader picked

// The late file: video with sound, its content from 10 s to 14 s of its clock.
constexpr double first = 10, end = 14;
const SourceBounds late{first, end};
const double last = end - contentEndMargin;  // the latest second anything picked of it may show

MediaAsset lateVideo(double start = first) {
    MediaAsset asset = libraryItem(MediaKind::video, start + 4, "late");
    if (start > 0) asset.contentStart = start;
    return asset;
}

// A project holding the late file and one clip of it on V1, as `shape` leaves it, normalised as every
// commit leaves a project.
Project withClip(const std::function<void(Clip&)>& shape, double start = first) {
    Sketch s;
    const MediaAsset asset = lateVideo(start);
    s.project.assets.push_back(asset);
    Clip& clip = s.add(ClipKind::video, s.v(1), 0, 4, asset.id);
    shape(clip);
    normalize(s.project);
    return s.project;
}

// The file's seconds the first clip of a project shows.
Span shownBy(const Project& project) {
    const auto [from, to] = fileSpan(project, project.clips[0]);
    return {from, to - from};
}

// An analysis of the late file: samples 4 a second, the first second of content bright. Cached before
// samples were taken where its content is, they count from the file's 0.
ClipAnalysis analysisOf(double from, double to) {
    ClipAnalysis a;
    a.endSecond = to;
    for (double t : ClipAnalysis::sampleTimes(to - from))
        a.samples.push_back(sampleAt(from + t, from + t >= first && from + t < first + 1 ? 0.45 : 0.1));
    return a;
}

// What a reader picked: its spans, or the refusal it gave.
struct Picked {
    std::vector<Span> spans;
    std::string refusal;
};

Picked spansOf(std::vector<Span> spans) { return {std::move(spans), {}}; }
// Seconds picked, each a span of none.
Picked picks(std::initializer_list<double> seconds) {
    Picked p;
    for (double s : seconds) p.spans.emplace_back(s, 0);
    return p;
}

struct Row {
    const char* caller;
    const char* situation;
    std::function<Picked()> pick;
    std::optional<double> firstStart;  // where the first span starts, when the row says
    SourceBounds content = late;       // the seconds it must keep to
    bool reachesEnd = false;           // a clip or a moment may play to the content's very end
    bool refused = false;
};

TEST(ContentClamp, EveryReaderKeepsWhatItPicksInsideTheContent) {
    ToolFixture tools;
    const std::vector<Row> rows = {
        // Clips stored before the file knew where its content starts (every commit's clean-up).
        {"keepClipsInContent", "a stored clip from 0",
         [] { return spansOf({shownBy(withClip([](Clip& c) { c.duration = end; }))}); }, first, late, true},
        {"keepClipsInContent", "reversed",
         [] {
             return spansOf({shownBy(withClip([](Clip& c) {
                 c.duration = end;
                 c.reversed = true;
             }))});
         },
         first, late, true},
        {"keepClipsInContent", "ramp",
         [] {
             return spansOf({shownBy(withClip([](Clip& c) {
                 c.duration = end;
                 c.ramp = SpeedRamp{11, 11.5, 12, 12.5, 1, 2};
             }))});
         },
         first, late, true},
        {"keepClipsInContent", "speed",
         [] {
             return spansOf({shownBy(withClip([](Clip& c) {
                 c.duration = end / 2;
                 c.speed = 2;
             }))});
         },
         first, late, true},
        {"keepClipsInContent", "freeze",
         [] { return picks({withClip([](Clip& c) { c.freeze = true; }).clips[0].sourceStart}); }, first},
        {"keepClipsInContent", "a file from 0: left as it is",
         [] { return spansOf({shownBy(withClip([](Clip& c) { c.duration = 4; }, 0))}); }, 0, SourceBounds{0, 4}, true},
        // The trim preview's picture at a clip's edge.
        {"TimelineTrim::frameSecond", "freeze",
         [] {
             const Project p = withClip([](Clip& c) {
                 c.freeze = true;
                 c.sourceStart = end;
             });
             return picks({*TimelineTrim::frameSecond(p, p.clips[0], false)});
         },
         last},
        {"TimelineTrim::frameSecond", "reversed",
         [] {
             const Project p = withClip([](Clip& c) { c.reversed = true; });
             return picks({*TimelineTrim::frameSecond(p, p.clips[0], true), *TimelineTrim::frameSecond(p, p.clips[0], false)});
         },
         last},
        {"TimelineTrim::frameSecond", "ramp",
         [] {
             const Project p = withClip([](Clip& c) {
                 c.sourceStart = 11;
                 c.ramp = SpeedRamp{11, 11.5, 12, 12.5, 1, 3};
             });
             return picks({*TimelineTrim::frameSecond(p, p.clips[0], false)});
         },
         last},
        // The timeline's filmstrip and the library's hover scrubbing.
        {"FilmstripPlan::make", "speed",
         [] {
             Clip c = makeClip(ClipKind::video, Uuid::random(), 0, 2.2);
             c.sourceStart = first;
             c.speed = 2;
             Picked p;
             for (const auto& tile : FilmstripPlan::make(c, 64, 48, late, QRectF(0, 0, 220, 40), QRectF(0, 0, 220, 40), 100).tiles)
                 p.spans.emplace_back(tile.sourceTime, 0);
             return p;
         },
         first},
        {"FilmstripPlan::frameTime", "reversed",
         [] { return picks({FilmstripPlan::frameTime(0, true, late), FilmstripPlan::frameTime(4.2, true, late)}); }, last},
        {"LibraryText::scrubStep", "the thumbnail's edges",
         [] {
             const auto right = LibraryText::scrubStep(120, 100, late), left = LibraryText::scrubStep(-5, 100, late);
             return picks({left.frameTime, left.previewTime, right.frameTime, right.previewTime});
         },
         first},
        {"ScrubStrips::pictureTime", "the first and last pictures",
         [] { return picks({ScrubStrips::pictureTime(0, 24, late), ScrubStrips::pictureTime(23, 24, late)}); }, first},
        // The tool server: contact sheets, add_clip and analyze_media.
        {"ContactSheet::frameTimes", "times before and past the content",
         [] {
             Picked p;
             for (double t : ContactSheet::frameTimes(late, 0, {2, 20})) p.spans.emplace_back(t, 0);
             return p;
         },
         first},
        {"add_clip", "a source_start before the content",
         [&tools] {
             Sketch s;
             s.project.assets.push_back(lateVideo());
             tools.load(s.project);
             (void)tools.call("add_clip", {{"asset_id", "late"}, {"source_start", 2}});
             return spansOf({shownBy(tools.editor->project())});
         },
         first, late, true},
        {"add_clip", "a source_start inside the margin before the end",
         [&tools] {
             Sketch s;
             s.project.assets.push_back(lateVideo());
             tools.load(s.project);
             return Picked{{}, refusalOf(tools.call("add_clip", {{"asset_id", "late"}, {"source_start", 13.97}}))};
         },
         std::nullopt, late, false, true},
        {"analyze_media", "an early cache",
         [&tools] {
             Sketch s;
             s.project.assets.push_back(lateVideo());
             tools.load(s.project);
             tools.seams.loadClip = [](const std::string&, MediaKind) { return std::optional(analysisOf(0, end)); };
             Picked p;
             const nlohmann::json answer = jsonOf(tools.call("analyze_media", {{"asset_id", "late"}}));
             EXPECT_TRUE(answer.contains("best_moments")) << answer.dump();
             for (const auto& m : answer.value("best_moments", nlohmann::json::array()))
                 p.spans.emplace_back(m["start"].get<double>(), m["end"].get<double>() - m["start"].get<double>());
             return p;
         },
         first, late, true},
        // The first cut's windows, shots and music.
        {"AutoPlanner::bestWindow", "an early cache",
         [] {
             AutoPlanner::Source source{lateVideo(), analysisOf(0, end), {}, {}};
             source.scores = AutoPlanner::scoreSamples(source.analysis.samples, AutoPlanner::makeScorer(source.analysis.samples));
             return spansOf({{AutoPlanner::bestWindow(source, LocalRecipe{}, 2, 0)->start, 2}});
         },
         first + 0.05},
        {"AutoPlanner::fitsAt", "shots at the content's edges",
         [] {
             Picked p;
             for (double start : {9.9, 10.0, 12.4, 12.5})
                 if (AutoPlanner::fitsAt(lateVideo(), {}, 0, start, 1.5)) p.spans.emplace_back(start, 1.5);
             return p;
         },
         first},
        {"AutoPlanner::finish", "a shot running past the end",
         [] {
             AutoPlanner::Cut cut;
             cut.shots.push_back({lateVideo(), 13, 2, 0, 0, false, 0});
             const EditDecision decision = AutoPlanner::finish(cut, LocalRecipe{}, std::nullopt);
             return spansOf({{decision.shots[0].source, decision.shots[0].duration}});
         },
         last - 2},
        {"AutoPlanner::plan", "a late song",
         [] {
             std::optional<EditDecision> decisions[2];
             for (int k = 0; k < 2; ++k) {
                 MusicAnalysis tune = song(120, 40, 5);
                 MediaAsset sound = libraryItem(MediaKind::audio, tune.duration, "song");
                 if (k == 1) {
                     for (double& beat : tune.beats) beat += first;
                     sound.contentStart = first;
                     sound.endSecond += first;
                 }
                 decisions[k] = AutoPlanner::plan(Project{}, {{lateVideo(0), analysisOf(0, 4)}},
                                                  AutoPlanner::Music{sound, tune}, 0, LocalRecipe{});
             }
             EXPECT_TRUE(decisions[0] && decisions[0]->music && decisions[1] && decisions[1]->music);
             if (!decisions[1] || !decisions[1]->music) return Picked{};
             EXPECT_NEAR(decisions[1]->music->source, decisions[0]->music->source + first, 1e-9);
             EXPECT_NEAR(decisions[1]->music->fadeOut, decisions[0]->music->fadeOut, 1e-9) << "it rings out as from 0";
             EXPECT_NEAR(decisions[1]->music->duration, decisions[0]->music->duration, 1e-9);
             return spansOf({{decisions[1]->music->source, decisions[1]->music->duration}});
         },
         std::nullopt, SourceBounds{first, first + song(120, 40, 5).duration}, true},
        // The on-device assistant's added clip and the improver's lengthened shot.
        {"LocalPointed::run", "an added clip's moment at the content's end",
         [] {
             TimelineSketch s;
             s.project.fps = 30;
             s.project.assets.push_back(lateVideo());
             s.clip(s.video("other", 20), s.v(1), 0, 4);
             LocalRecipe recipe;
             recipe.shown = {s.project.assets[0].id};
             recipe.moments[recipe.shown[0]] = {13.9};
             recipe.seconds = 3;
             const auto outcome = LocalPointed::run(QStringLiteral("add it"), recipe, {}, s.project);
             EXPECT_TRUE(outcome && outcome->plan);
             if (!outcome || !outcome->plan) return Picked{};
             const Project after = applied(*outcome->plan);
             const Clip* added = after.clips.find([&](const Clip& c) { return c.assetID == recipe.shown[0]; });
             return added ? spansOf({{added->sourceStart, added->duration}}) : Picked{};
         },
         std::round((last - 3) * 30) / 30, late, true},
        {"LocalImprover::lengthenedSource", "reversed, nothing sampled",
         [] {
             const Project p = withClip([](Clip& c) {
                 c.reversed = true;
                 c.sourceStart = 3.5;
                 c.duration = 0.5;
             });
             const LocalImprover::Analyses none{{p.assets[0].id, ClipAnalysis{}}};
             return spansOf({{LocalImprover::lengthenedSource(p, p.clips[0], 1, none, std::nullopt), 1}});
         },
         4 - contentEndMargin - 1, SourceBounds{0, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.caller) + ", " + row.situation);
        const Picked picked = row.pick();
        if (row.refused) {
            EXPECT_FALSE(picked.refusal.empty());
            continue;
        }
        EXPECT_FALSE(picked.spans.empty());
        const double limit = row.reachesEnd ? row.content.end : row.content.end - contentEndMargin;
        for (const auto& [start, length] : picked.spans) {
            EXPECT_GE(start, row.content.first - 1e-9) << start;
            EXPECT_LE(start + length, limit + 1e-6) << start << " + " << length;
        }
        if (row.firstStart) {
            EXPECT_NEAR(picked.spans.front().first, *row.firstStart, 1e-6);
        }
    }
}

}  // namespace
}  // namespace lumivane
