/*
 * Checks the project as a value: what a new one holds, when two are equal, and how copies share
 * their lists. Copies start out sharing storage, and an edit through one copy separates just the
 * element it touches. Equality takes shared storage as equal and otherwise compares contents, and
 * the tests look at both paths. The sample project supplies filled optional fields for the change
 * cases to work on.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "ProjectSamples.h"
#include "model/Project.h"

namespace lumivane {
namespace {

TEST(Project, NewProjectHasTheDefaultFormatAndFourPlainTracks) {
    Project p;
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(p.height, 1080);
    EXPECT_EQ(p.fps, 30);
    EXPECT_FALSE(p.settingsLocked);
    ASSERT_EQ(p.videoTracks.size(), 2u);
    ASSERT_EQ(p.audioTracks.size(), 2u);
    std::set<Uuid> ids;
    for (const auto* list : {&p.videoTracks, &p.audioTracks}) {
        for (const Track& t : *list) {
            // The expected kind follows from which of the two lists is being walked, so a track
            // placed in the wrong list fails.
            EXPECT_EQ(t.kind, list == &p.videoTracks ? TrackKind::video : TrackKind::audio);
            EXPECT_EQ(t.gainDB, 0);
            EXPECT_EQ(t.duckDB, -12);
            EXPECT_FALSE(t.duckUnder);
            EXPECT_FALSE(t.hidden || t.muted || t.solo || t.locked);
            ids.insert(t.id);
        }
    }
    // The ids are gathered over both lists, so a video and an audio track may not share one
    // either.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(p.clips.empty() && p.assets.empty());
    EXPECT_FALSE(p.markers || p.inPoint || p.outPoint || p.captions || p.captionFixes || p.folders ||
                 p.hiddenMedia || p.magicHistory || p.exportName || p.exportDir);
}

TEST(Project, AnyChangeHoweverSmallMakesADifferentValue) {
    const Project base = testing::fullProject();
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
    };
    // Each case changes one field, some deep inside nested optionals that are dereferenced
    // unchecked. They rely on the sample project having those fields set; emptying one there would
    // break the case here. A start of 1.25 is small enough for a step of 1e-12 to register in a
    // double, so a comparison with a tolerance would fail.
    const Case cases[] = {
        {"start by 1e-12", [](Project& p) { p.clips.edit(0).start += 1e-12; }},
        {"markers nil vs empty", [](Project& p) { p.markers.reset(); }},
        {"fadeInCurve nil vs linear", [](Project& p) { p.clips.edit(1).fadeInCurve = FadeCurve::linear; }},
        {"bookmark byte", [](Project& p) { p.assets.edit(0).bookmark->back() ^= 1; }},
        {"caption fix text", [](Project& p) { p.captionFixes->edit().begin()->second.edit(0).text = "Hello"; }},
        {"zoom smooth", [](Project& p) { p.clips.edit(0).transform->zoom->smooth = true; }},
        {"wheel point", [](Project& p) { p.clips.edit(0).grade->highlights.y = 0; }},
        {"history date", [](Project& p) { p.magicHistory->edit(0).date.sinceReferenceDate += 1; }},
        {"hidden media", [](Project& p) { p.hiddenMedia->push_back("/x"); }},
        {"track duck", [](Project& p) { p.audioTracks.edit(1).duckUnder.reset(); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so changes do not pile up and the base stays as it was.
        Project changed = base;
        c.change(changed);
        EXPECT_NE(changed, base) << c.name;
    }
    Project same = base;
    // Asking for write access may separate the element from the shared one, so equality has to
    // come from the contents, not from shared storage alone.
    same.clips.edit(0).start += 0;  // written, yet equal
    EXPECT_EQ(same, base);
    Project zero = base;
    // Numbers compare by value, not by bits: -0.0 and 0.0 differ in their sign bit and still count
    // as equal.
    zero.clips.edit(0).gainDB = -0.0;
    Project positiveZero = base;
    positiveZero.clips.edit(0).gainDB = 0.0;
    EXPECT_EQ(zero, positiveZero);
}

// Copies share storage. Shared storage compares equal without looking inside, so a NaN held in
// a shared list equals itself; a list rebuilt from fresh elements holding the NaN does not.
TEST(Project, NaNEqualsAnUnchangedCopyButNotARebuiltList) {
    Project p;
    Clip c = testing::plainClip(p.videoTracks[0].id, 0, 2);
    c.gainDB = std::numeric_limits<double>::quiet_NaN();
    p.clips.push_back(c);
    Project copy = p;
    EXPECT_EQ(copy, p);
    Project rebuilt = p;
    // Puts the same values into new elements, which removes the sharing. The fields are then
    // really compared, and NaN is unequal to itself.
    rebuilt.clips.assign(p.clips.values());
    EXPECT_NE(rebuilt, p);
}

TEST(Project, EditingOneClipOfACopyKeepsTheOriginalAndSharesTheRest) {
    Project original;
    for (int i = 0; i < 50; ++i) original.clips.push_back(testing::plainClip(original.videoTracks[0].id, i, 1));
    Project copy = original;
    // Gives the copy its own element 10 before writing; the original keeps its length of 1.
    copy.clips.edit(10).duration = 0.5;
    EXPECT_EQ(original.clips[10].duration, 1);
    EXPECT_EQ(copy.clips[10].duration, 0.5);
    for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(copy.clips.sharesElementWith(original.clips, i), i != 10) << i;
    // Lists that were not edited stay shared as a whole, so the cost of a copy and one edit does
    // not grow with them.
    EXPECT_TRUE(copy.assets.sharesStorageWith(original.assets));
    EXPECT_TRUE(copy.videoTracks.sharesStorageWith(original.videoTracks));
}

TEST(Clip, OptionalFlagsReadNilAsFalse) {
    Clip c;
    EXPECT_FALSE(c.isFreeze() || c.isReversed() || c.isCaptioned());
    // A reverse source alone makes the clip reversed, with the flag still unset. Either one is
    // enough, so code that ends a reversal has to clear both.
    c.reversedFrom = ReverseSource{Uuid::random(), 1};
    EXPECT_TRUE(c.isReversed());
    c.reversedFrom.reset();
    c.reversed = false;
    EXPECT_FALSE(c.isReversed());
    c.freeze = true;
    c.captioned = true;
    EXPECT_TRUE(c.isFreeze() && c.isCaptioned());
}

}  // namespace
}  // namespace lumivane
