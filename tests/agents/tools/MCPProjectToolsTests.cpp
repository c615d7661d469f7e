// "get_project", "list_looks" and the clip records every editing tool answers with.
#include <gtest/gtest.h>

#include "agents/tools/MCPProjectTools.h"
#include "agents/tools/ToolTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// Fixes the JSON that get_project, list_looks and the clip records produce. The first test reads
// one project live, then as a draft, then an empty one, and checks order, rounding and which keys
// appear. The second needs no editor: it calls MCPProjectTools directly, setting a few fields on
// one clip at a time and comparing its record. Settings that say nothing are mostly left out of a
// record, so many checks compare whole objects, where an extra key fails as surely as a missing
// one.
TEST(MCPProjectTools, ReadOutOfTracksClipsMarkersAndRanges) {
    ToolFixture f;
    Sketch s;
    s.project.videoTracks.erase(1);
    s.project.audioTracks.erase(1);
    s.project.videoTracks.push_back(Track::make(TrackKind::video));
    // s.v(2) is asked for after the push above, when there is a second video track again.
    updateTrack(s.project, s.v(2), [](Track& t) { t.hidden = true; });
    updateTrack(s.project, s.a(1), [](Track& t) { t.gainDB = -3.5; });
    const Uuid beach = s.asset(MediaKind::video, 30, "beach");
    // The clips are added out of time order, at 5, 1.0004 and 0, so the answer can match only if
    // it is sorted by start.
    const Uuid late = s.add(ClipKind::video, s.v(1), 5, 2.5, beach).id;
    const Uuid early = s.add(ClipKind::video, s.v(1), 1.0004, 1, beach).id;
    const Uuid sound = s.add(ClipKind::audio, s.a(1), 0, 1, beach).id;
    s.project.markers = SharedList<Marker>{{Uuid::random(), 4, "b", MarkerTint::red}, {Uuid::random(), 2, "a", MarkerTint::blue}};
    // The in point is left unset; the range is then answered as running from 0.
    s.project.outPoint = 10;
    f.load(s.project);
    f.editor->playhead = 1.25;

    // An argument the tool does not know is passed over without a refusal.
    const auto out = jsonOf(f.call("get_project", {{"ignored", true}}));
    EXPECT_EQ(out["name"], "Untitled");
    // The duration is the end of the last clip: 5 plus 2.5.
    EXPECT_EQ(out["sequence"], nlohmann::json({{"width", 1920}, {"height", 1080}, {"fps", 30}, {"duration", 7.5}}));
    EXPECT_EQ(out["playhead"], 1.25);
    // Video tracks are listed from the top down, then the audio. Only video tracks say hidden, and
    // only audio tracks say muted, solo and gain_db.
    EXPECT_EQ(out["tracks"], nlohmann::json::parse(R"([
        {"name": "V2", "kind": "video", "hidden": true, "locked": false},
        {"name": "V1", "kind": "video", "hidden": false, "locked": false},
        {"name": "A1", "kind": "audio", "muted": false, "solo": false, "locked": false, "gain_db": -3.5}])"));
    ASSERT_EQ(out["clips"].size(), 3u);
    EXPECT_EQ(out["clips"][0]["id"], sound.string());
    EXPECT_EQ(out["clips"][1]["id"], early.string());
    EXPECT_EQ(out["clips"][2]["id"], late.string());
    // The written text is compared because JSON numbers 1 and 1.0 are equal; this way "1.0" would
    // fail.
    EXPECT_EQ(out["clips"][1]["start"].dump(), "1") << "1.0004 is written 1";
    EXPECT_EQ(out["clips"][2]["end"].dump(), "7.5");
    // A plain video clip has none of the keys that would say nothing; a sound clip always has its gain.
    // (The sketch's files are nowhere on disk, which the records say.)
    EXPECT_EQ(out["clips"][1], nlohmann::json({{"id", early.string()}, {"name", "beach"}, {"kind", "video"}, {"track", "V1"},
                                               {"start", 1}, {"end", 2}, {"duration", 1}, {"source_start", 0},
                                               {"asset_id", beach.string()}, {"missing", true}}));
    EXPECT_EQ(out["clips"][0]["gain_db"], 0);
    // The markers were stored with "b" at 4 before "a" at 2, and are answered in time order.
    EXPECT_EQ(out["markers"][0]["name"], "a");
    EXPECT_EQ(out["markers"][1]["color"], "red");
    EXPECT_EQ(out["in_out"], nlohmann::json({{"in", 0}, {"out", 10}}));
    EXPECT_TRUE(out["captions"].is_null());

    // On a draft: the draft's clips and playhead, the live document's name.
    Project drafted = s.project;
    // This takes out the clip at 5, which was added first. The editor keeps its three clips, so a
    // count of two shows that the draft was read.
    drafted.clips.erase(0);
    auto draft = MCPDraft::open(drafted, f.editor.get());
    draft->playhead = 9.8765;
    const auto onDraft = jsonOf(f.call("get_project", {}, draft));
    EXPECT_EQ(onDraft["clips"].size(), 2u);
    EXPECT_EQ(onDraft["playhead"], 9.877);
    EXPECT_EQ(onDraft["name"], "Untitled");
    draft->close();

    // An empty project.
    f.load(Project());
    const auto empty = jsonOf(f.call("get_project"));
    EXPECT_TRUE(empty["clips"].empty() && empty["markers"].empty() && empty["in_out"].is_null());
    EXPECT_EQ(empty["sequence"]["duration"], 0);
    // The text is compared as written, so the order of the looks and the indent of two count as
    // well.
    EXPECT_EQ(f.call("list_looks")->front()["text"],
              nlohmann::json({"Warm film", "Golden hour", "Film print", "Teal and orange", "Pastel", "Bleach bypass", "Mono",
                              "Cool night"})
                  .dump(2));
}

TEST(MCPProjectTools, ClipRecordsSayWhatIsSet) {
    Sketch s;
    const Uuid beach = s.asset(MediaKind::video, 30, "beach");
    // Builds a clip on V1 from 2 to 5, lets the caller change it, and returns its record. The
    // project is copied on each call, so clips do not pile up in the sketch. The asset is set
    // before the caller's function runs, which lets a case take it away again.
    auto record = [&](const std::function<void(Clip&)>& set, ClipKind kind = ClipKind::video) {
        Project p = s.project;
        Clip c = makeClip(kind, s.v(1), 2, 3);
        c.assetID = beach;
        set(c);
        // The clip joins the project after it has been changed, so the record and the project
        // agree on it.
        p.clips.push_back(c);
        return MCPProjectTools::clipJSON(c, p);
    };
    // A title's name is its text on one line, with the line break turned into a blank; "text"
    // keeps the break.
    EXPECT_EQ(record([](Clip& c) { c.text.string = "Two\nlines"; }, ClipKind::text)["name"], "Two lines");
    EXPECT_EQ(record([](Clip& c) { c.text.string = "Two\nlines"; }, ClipKind::text)["text"], "Two\nlines");
    EXPECT_EQ(record([](Clip& c) { c.text.string = ""; }, ClipKind::text)["name"], "Text");
    EXPECT_EQ(record([](Clip& c) { c.text.string = ""; }, ClipKind::text)["style"],
              nlohmann::json({{"font", "System"}, {"size", 110}, {"bold", true}, {"color", "#FFFFFF"}, {"x", 0.5}, {"y", 0.5}}));
    // 0.16 of 255 is 40.8, rounded to 41 or hex 29; 0.2 of 255 is 51 or hex 33.
    EXPECT_EQ(record([](Clip& c) { c.color = {0.16, 0.16, 0.2, 1}; }, ClipKind::solid)["color"], "#292933");
    EXPECT_EQ(record([](Clip& c) { c.assetID.reset(); })["name"], "Missing");
    // Without an asset the key stays, holding an empty string.
    EXPECT_EQ(record([](Clip& c) { c.assetID.reset(); })["asset_id"], "");

    const std::string cube = "/home/ana/LUTs/Film.cube";
    // A look given as a file path is named after the file without its ending, and the path is
    // given beside it.
    EXPECT_EQ(record([&](Clip& c) { c.grade = ColorGrade{cube}; })["grade"], nlohmann::json({{"look", "Film"}, {"look_file", cube}}));
    EXPECT_EQ(record([](Clip& c) { c.grade = ColorGrade{"Mono"}; })["grade"], nlohmann::json({{"look", "Mono"}}));
    // This name is not among those list_looks gives, and it is still reported as it stands.
    EXPECT_EQ(record([](Clip& c) { c.grade = ColorGrade{"Faded"}; })["grade"], nlohmann::json({{"look", "Faded"}}));
    EXPECT_EQ(record([](Clip& c) { c.grade = ColorGrade{std::nullopt, 0.5}; })["grade"], nlohmann::json({{"look_intensity", 0.5}}));
    // A grade with nothing set is still written, as an empty object.
    EXPECT_EQ(record([](Clip& c) { c.grade = ColorGrade{}; })["grade"], nlohmann::json::object());

    const auto zoomed = [&](ZoomMove::Mode mode) {
        // The four numbers are the zoom in from 0 to 1 and the zoom out from 2 to 3. The record
        // gives just the stretch its mode uses.
        return record([&](Clip& c) { c.transform = ClipTransform{2, 0, 0, ZoomMove{mode, 0, 1, 2, 3, true}}; })["transform"]["zoom"];
    };
    EXPECT_EQ(zoomed(ZoomMove::Mode::zoomIn), nlohmann::json({{"mode", "in"}, {"smooth", true}, {"in", {0, 1}}}));
    EXPECT_EQ(zoomed(ZoomMove::Mode::zoomOut), nlohmann::json({{"mode", "out"}, {"smooth", true}, {"out", {2, 3}}}));
    EXPECT_EQ(zoomed(ZoomMove::Mode::inOut)["mode"], "in_out");

    const auto full = record([](Clip& c) {
        c.speed = 2;
        // The ease in runs from 1 to 1.5 and the ease out from 4 to 4.25. The record turns these
        // four points into from 1.5, to 4, ease_in 0.5 and ease_out 0.25.
        c.ramp = SpeedRamp{1, 1.5, 4, 4.25, 1, 0.5};
        c.reversed = true;
        c.gainDB = -6;
        c.fadeIn = 0.25;
        c.transitionIn = Transition{TransitionKind::dipToBlack, 0.5};
    });
    EXPECT_EQ(full["speed"], 2);
    EXPECT_EQ(full["speed_ramp"], nlohmann::json({{"from", 1.5}, {"to", 4}, {"ease_in", 0.5}, {"ease_out", 0.25},
                                                  {"start_speed", 1}, {"end_speed", 0.5}}));
    EXPECT_EQ(full["reversed"], true);
    EXPECT_EQ(full["gain_db"], -6);
    EXPECT_EQ(full["fade_in"], 0.25);
    EXPECT_FALSE(full.contains("fade_out"));
    EXPECT_EQ(full["transition_in"], nlohmann::json({{"kind", "dipToBlack"}, {"duration", 0.5}}));

    // The clip result follows the ids given and skips those that are gone.
    Sketch linked = s;
    const auto [a, b] = linked.pair(beach, s.v(1), s.a(1), 0, 2);
    const auto result = MCPProjectTools::clipResult({b, Uuid::random(), a}, linked.project);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0]["id"], b.string());
    // "linked_to" holds the partner clip's id, not the link's own id.
    EXPECT_EQ(result[0]["linked_to"], a.string());
    EXPECT_EQ(result[1]["linked_to"], b.string());
    // 0.5 of 255 is 127.5 and rounds up to hex 80; 2 is above the range and is cut to FF.
    EXPECT_EQ(MCPProjectTools::hexColorString(1, 0.5, 2), "#FF80FF");
}

}  // namespace
}  // namespace lumivane
