/*
 * Checks the symbol, title and sections an inspector plan gives for a project, a set of selected
 * clips and a set of caption keys; no widget is made here. A case fills a Sample, asks for a plan
 * through Sample::plan() and compares the result, and where it changes the project it asks for a
 * new plan afterwards. The order of the add() calls is part of the test data: it decides where
 * clips lie, which of them touch, and so whether Transitions is expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspector/InspectorPlan.h"
#include "support/Clips.h"

namespace lumivane {
namespace {

using testsupport::addClip;
using Titles = std::vector<std::string>;

// A project with two video tracks and two audio tracks, a named video asset, and the clips a case adds.
struct Sample {
    Project project;
    Uuid asset = Uuid::random();

    Sample() {
        MediaAsset a;
        a.id = asset;
        a.name = "Harbour";
        project.assets.push_back(a);
    }
    Uuid add(ClipKind kind, std::optional<Uuid> assetID = std::nullopt, const char* words = "") {
        // Images, solids and text share the first video track with video; a case that needs the
        // second track calls addClip itself.
        const Uuid track = kind == ClipKind::audio ? project.audioTracks[0].id : project.videoTracks[0].id;
        // The start counts the clips of every track, not just this one: the third clip runs from
        // 10 to 15 wherever the first two lie. Two clips on a track therefore touch only if
        // nothing was added between them.
        Clip& c = addClip(project, track, kind, double(project.clips.size()) * 5, 5, assetID);
        c.text.string = words;
        return c.id;
    }
    InspectorPlan plan(const UuidSet& selection, std::set<std::string> captions = {}, bool focused = false,
                       const std::vector<CaptionBlock>& blocks = {}) const {
        return InspectorPlan::make(project, selection, captions, focused, blocks);
    }
};

TEST(InspectorPlan, NothingSelectedShowsTheSequence) {
    Sample s;
    s.add(ClipKind::video, s.asset);
    // An id that no clip has must give the same plan as an empty selection.
    for (const UuidSet& selection : {UuidSet{}, UuidSet{Uuid::random()}}) {
        const InspectorPlan plan = s.plan(selection);
        EXPECT_EQ(plan.symbol, "rectangle.on.rectangle");
        EXPECT_EQ(plan.title, "Sequence");
        EXPECT_EQ(plan.sectionTitles(), (Titles{"Frame", "Frame rate"}));
    }
    // A focused caption lane without a caption track is no caption view.
    EXPECT_EQ(s.plan({}, {}, true).title, "Sequence");
}

TEST(InspectorPlan, CaptionsCountTheirKeysAndShowCaptionOnlyForOneMatchingBlock) {
    Sample s;
    // The focused lane below depends on this track: without one the same call gives "Sequence", as
    // the case above checks.
    s.project.captions = CaptionTrack{};
    CaptionBlock block;
    block.clipID = Uuid::random();
    block.words.push_back({.start = 0, .end = 0.4, .text = "hello", .source = 1.5, .covers = {1.5}});
    const std::string key = block.key();

    const InspectorPlan lane = s.plan({}, {}, true, {block});
    EXPECT_EQ(lane.symbol, "captions.bubble");
    EXPECT_EQ(lane.title, "Captions");
    EXPECT_EQ(lane.sectionTitles(), (Titles{"Style"}));

    // A selected key is enough to bring up the captions; the lane has no focus here.
    const InspectorPlan one = s.plan({}, {key}, false, {block});
    EXPECT_EQ(one.title, "Caption");
    EXPECT_EQ(one.sectionTitles(), (Titles{"Caption", "Style"}));
    ASSERT_TRUE(one.captionBlock);
    EXPECT_EQ(one.captionBlock->key(), key);

    // A stale key still counts in the title; the one matching block still gets its Caption section.
    const InspectorPlan two = s.plan({}, {key, "gone@0"}, false, {block});
    EXPECT_EQ(two.title, "2 captions");
    EXPECT_EQ(two.sectionTitles(), (Titles{"Caption", "Style"}));
    // The count comes from the keys alone, so it is 2 although no block matches; without a match
    // there is no Caption section.
    const InspectorPlan none = s.plan({}, {"gone@0", "gone@1"}, false, {block});
    EXPECT_EQ(none.title, "2 captions");
    EXPECT_EQ(none.sectionTitles(), (Titles{"Style"}));
}

TEST(InspectorPlan, ClipSectionsFollowWhatIsSelected) {
    Sample s;
    const Uuid video = s.add(ClipKind::video, s.asset);
    // Besides sitting on the second track, this clip raises the count that add() works from. The
    // image after it starts at 10 instead of 5, which leaves a gap behind the video (0 to 5) and
    // keeps Transitions out of both.
    Clip& frozen = addClip(s.project, s.project.videoTracks[1].id, ClipKind::video, 0, 5, s.asset);
    frozen.freeze = true;
    const Uuid still = frozen.id;
    const Uuid image = s.add(ClipKind::image, s.asset);
    const Uuid sound = s.add(ClipKind::audio, s.asset);
    const Uuid missing = s.add(ClipKind::video, Uuid::random());
    const Uuid solid = s.add(ClipKind::solid);
    const Uuid solid2 = s.add(ClipKind::solid);
    const Uuid title = s.add(ClipKind::text, std::nullopt, "Two\nlines");
    const Uuid title2 = s.add(ClipKind::text);
    const Uuid video2 = s.add(ClipKind::video, s.asset);
    // A picture and its linked sound.
    const Uuid pictureOfPair = s.add(ClipKind::video, s.asset);
    const Uuid soundOfPair = s.add(ClipKind::audio, s.asset);
    const Uuid link = Uuid::random();
    // The shared linkID makes these two a pair: the case below expects the asset's name rather
    // than "2 clips", and a fade section for each half.
    s.project.clips.editWhere([&](const Clip& c) { return c.id == pictureOfPair || c.id == soundOfPair; },
                              [&](Clip& c) { c.linkID = link; });

    // Starts on the first video track are: video 0, image 10, missing 20, solid 25, solid2 30,
    // title 35, title2 40, video2 45, pictureOfPair 50. So missing ends where solid begins, and
    // the picture of the pair begins where video2 ends, which is why both expect Transitions. An
    // add() inserted above shifts all later starts and can change these lists.
    struct Case {
        const char* name;
        UuidSet selection;
        const char* symbol;
        const char* title;
        Titles sections;
    };
    // The video, the frozen video and the image have no clip right before or after them on their
    // tracks (the frozen one sits on the second track), so no Transitions.
    const Case cases[] = {
        {"video", {video}, "film", "Harbour", {"Playback", "Transform", "Fade", "Grade"}},
        {"frozen video", {still}, "film", "Harbour", {"Transform", "Fade", "Grade"}},
        {"image", {image}, "photo", "Harbour", {"Transform", "Fade", "Grade"}},
        {"sound", {sound}, "waveform", "Harbour", {"Playback", "Fade"}},
        {"missing asset", {missing}, "film", "Missing", {"Playback", "Transform", "Transitions", "Fade", "Grade"}},
        {"linked pair", {pictureOfPair, soundOfPair}, "film", "Harbour",
         {"Playback", "Transform", "Transitions", "Video fade", "Audio fade", "Grade"}},
        {"two videos", {video, video2}, "square.stack", "2 clips", {"Playback", "Transform", "Fade", "Grade"}},
        {"one solid", {solid}, "solid", "Solid", {"Solid", "Transform", "Transitions", "Fade", "Grade"}},
        {"two solids", {solid, solid2}, "solid", "2 clips", {"Transform", "Fade", "Grade"}},
        {"title", {title}, "textformat", "Two lines", {"Text", "Transform", "Transitions", "Fade", "Grade"}},
        {"empty title", {title2}, "textformat", "Text", {"Text", "Transform", "Transitions", "Fade", "Grade"}},
        {"title and video", {title, video}, "square.stack", "2 clips", {"Playback", "Transform", "Fade", "Grade"}},
        {"two titles", {title, title2}, "square.stack", "2 clips", {"Fade", "Grade"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InspectorPlan plan = s.plan(c.selection);
        EXPECT_EQ(plan.symbol, c.symbol);
        EXPECT_EQ(plan.title, c.title);
        EXPECT_EQ(plan.sectionTitles(), c.sections);
    }
    // A title beside a picture: the picture form of Transform, for the picture only.
    const InspectorPlan mixed = s.plan({title, video});
    ASSERT_TRUE(mixed.section(InspectorPlan::Kind::transform));
    ASSERT_EQ(mixed.transformClips.size(), 1u);
    EXPECT_EQ(mixed.transformClips.front().id, video);
    // Both forms carry the title "Transform", so the table above can't tell them apart; only the
    // kind can.
    EXPECT_TRUE(s.plan({title}).section(InspectorPlan::Kind::textTransform));
    // The picture names the pair, whatever the project order.
    EXPECT_EQ(s.plan({soundOfPair, pictureOfPair}).primaryClip->id, pictureOfPair);
}

TEST(InspectorPlan, PlaybackIsMarkedBeyondATolerance) {
    Sample s;
    const Uuid video = s.add(ClipKind::video, s.asset);
    const Uuid sound = s.add(ClipKind::audio, s.asset);
    // The limit lies between 0.0005 and 0.002 on either side of speed 1 and gain 0. The negative
    // gain shows that the size of the difference counts, not its sign, and a ramp marks the
    // section even at speed 1.
    struct Case {
        double speed;
        bool ramp;
        double gain;
        bool marked;
    };
    const Case cases[] = {{1.0005, false, 0, false}, {1.002, false, 0, true}, {1, true, 0, true},
                          {1, false, 0.0005, false}, {1, false, -0.002, true}};
    for (const Case& c : cases) {
        // Each pass sets speed, ramp and gain anew, so no value carries over from the case before.
        s.project.clips.editWhere([&](const Clip& k) { return k.id == video; }, [&](Clip& k) {
            k.speed = c.speed;
            k.ramp = c.ramp ? std::optional<SpeedRamp>(SpeedRamp{}) : std::nullopt;
        });
        s.project.clips.editWhere([&](const Clip& k) { return k.id == sound; }, [&](Clip& k) { k.gainDB = c.gain; });
        // The speed sits on the video and the gain on the sound, so both have to be selected for
        // either one to be seen.
        EXPECT_EQ(s.plan({video, sound}).playbackMarked(), c.marked) << c.speed << " " << c.ramp << " " << c.gain;
    }
}

TEST(InspectorPlan, SectionsStartCollapsedAsTheirKindsDo) {
    Sample s;
    const Uuid video = s.add(ClipKind::video, s.asset);
    // The loop keeps the temporary plan alive because sections is a data member; before C++23, a
    // getter returning a reference would leave it dangling.
    for (const auto& section : s.plan({video}).sections)
        EXPECT_EQ(section.collapsedByDefault, section.title != "Playback") << section.title;
    for (const auto& section : s.plan({}).sections) EXPECT_FALSE(section.collapsedByDefault) << section.title;
}

}  // namespace
}  // namespace lumivane
