// The timeline edits as tables of clip layouts before and after.
#include <functional>

#include <gtest/gtest.h>

#include "TimelineSketch.h"
#include "model/ClipPlacement.h"
#include "model/Gaps.h"
#include "model/RippleTrim.h"

namespace lumivane {
namespace {

using namespace testing;

struct EditCase {
    const char* name;
    const char* before;
    std::function<void(Project&)> edit;
    const char* after;
};

UuidSet ids(const Project& p, std::initializer_list<std::pair<const char*, double>> at) {
    UuidSet out;
    for (const auto& [track, start] : at) out.insert(clipAt(p, track, start));
    return out;
}

// Adds a 3 s clip where freeVideoSlot finds room at t = 0, as the editor does for a new title.
void placeInFreeSlot(Project& p) {
    auto slot = freeVideoSlot(p, 0, 3);
    ASSERT_TRUE(slot);
    Clip c;
    c.id = Uuid::random();
    c.trackID = slot->track;
    c.start = slot->start;
    c.duration = 3;
    p.clips.push_back(c);
}

TEST(EditTable, ClipListsBeforeAndAfter) {
    const EditCase cases[] = {
        // Blade: within half a frame (1/60 s at 30 fps) of an edge it does not cut.
        {"split inside", "V1: 2-6", [](Project& p) { split(p, ids(p, {{"V1", 2}}), 4); }, "V1: 2-4 4-6"},
        {"split near an edge", "V1: 2-6", [](Project& p) { split(p, ids(p, {{"V1", 2}}), 2.01); }, "V1: 2-6"},
        {"split exactly half a frame in", "V1: 2-6", [](Project& p) { split(p, ids(p, {{"V1", 2}}), 2 + 0.5 / 30); }, "V1: 2-6"},
        {"split a linked pair", "V1: 0-4a; A1: 0-4a",
         [](Project& p) { split(p, ids(p, {{"V1", 0}, {"A1", 0}}), 2); }, "V1: 0-2a 2-4b; A1: 0-2a 2-4b"},
        {"split the picture of a pair", "V1: 0-4a; A1: 0-4a", [](Project& p) { split(p, ids(p, {{"V1", 0}}), 2); },
         "V1: 0-2a 2-4b; A1: 0-4a"},
        // Overwrite trims, splits and removes what placed clips cover on their own tracks only.
        {"overwrite splits around", "V1: 0-10 3-5; V2: 0-10", [](Project& p) { overwrite(p, ids(p, {{"V1", 3}})); },
         "V1: 0-3 3-5 5-10; V2: 0-10"},
        {"overwrite trims and removes", "V1: 0-3 2-6 3-5 5-8", [](Project& p) { overwrite(p, ids(p, {{"V1", 2}})); },
         "V1: 0-2 2-6 6-8"},
        {"overwrite leaves other placed clips", "V1: 0-4 2-6", [](Project& p) { overwrite(p, ids(p, {{"V1", 0}, {"V1", 2}})); },
         "V1: 0-4 2-6"},
        {"overwrite a linked pair", "V1: 0-10a 3-5; A1: 0-10a 3-5",
         [](Project& p) { overwrite(p, ids(p, {{"V1", 3}, {"A1", 3}})); }, "V1: 0-3a 3-5 5-10b; A1: 0-3a 3-5 5-10b"},
        {"overwrite only the picture of a pair", "V1: 0-10a 3-5; A1: 0-10a",
         [](Project& p) { overwrite(p, ids(p, {{"V1", 3}})); }, "V1: 0-3a 3-5 5-10; A1: 0-10a"},
        // Ripple delete works from the latest removed clip back.
        {"delete", "V1: 0-2 2-4 4-6", [](Project& p) { deleteClips(p, ids(p, {{"V1", 2}}), false); }, "V1: 0-2 4-6"},
        {"ripple delete", "V1: 0-2 2-4 4-6 6-7 7-9; V2: 0-9",
         [](Project& p) { deleteClips(p, ids(p, {{"V1", 2}, {"V1", 6}}), true); }, "V1: 0-2 2-4 4-6; V2: 0-9"},
        // Closing a gap takes linked partners along, as far as they can go.
        {"close a gap with linked sound", "V1: 0-2 5-8a; A1: 0-4 5-8a",
         [](Project& p) { EXPECT_DOUBLE_EQ(closeGap(p, trackNamed(p, "V1"), 5, 3), 1); }, "V1: 0-2 4-7a; A1: 0-4 4-7a"},
        {"close a gap on a locked track", "V1: 0-2 5-8",
         [](Project& p) {
             p.videoTracks.edit(0).locked = true;
             EXPECT_EQ(closeGap(p, trackNamed(p, "V1"), 5, 3), 0);
         },
         "V1: 0-2 5-8"},
        {"close all gaps", "V1: 1-2 4-5 7-8", [](Project& p) { closeAllGaps(p, trackNamed(p, "V1")); }, "V1: 1-2 2-3 3-4"},
        {"close all gaps stops where sound is blocked", "V1: 0-2 3-4a 6-7; A1: 0-3 3.5-4.5a",
         [](Project& p) { closeAllGaps(p, trackNamed(p, "V1")); }, "V1: 0-2 2.5-3.5a 5.5-6.5; A1: 0-3 3-4a"},
        // A new clip goes to the earliest free place over the unlocked video tracks.
        {"free slot on an empty track", "V1: 0-5", placeInFreeSlot, "V1: 0-5; V2: 0-3"},
        {"free slot after a short clip", "V1: 0-5; V2: 1-2", placeInFreeSlot, "V1: 0-5; V2: 1-2 2-5"},
        {"free slot past a locked track", "V1: 0-5; V2: 1-2",
         [](Project& p) {
             p.videoTracks.edit(1).locked = true;
             placeInFreeSlot(p);
         },
         "V1: 0-5 5-8; V2: 1-2"},
        // Ripple trim removes a span from the chosen unlocked tracks.
        {"ripple trim", "V1: 0-3 4-10; V2: 0-10",
         [](Project& p) { rippleTrim(p, {trackNamed(p, "V1")}, 2, 5); }, "V1: 0-2 2-7; V2: 0-10"},
        {"ripple trim of nothing", "V1: 0-3 4-10", [](Project& p) { rippleTrim(p, {trackNamed(p, "V1")}, 2, 2); },
         "V1: 0-3 4-10"},
        {"ripple trim on a locked track", "V1: 0-3 4-10",
         [](Project& p) {
             p.videoTracks.edit(0).locked = true;
             rippleTrim(p, {trackNamed(p, "V1")}, 2, 5);
         },
         "V1: 0-3 4-10"},
        // Crop keeps from...to, moved to 0.
        {"crop", "V1: 0-10; V2: 0-1 7-9", [](Project& p) { p = cropped(p, 2, 6); }, "V1: 0-4"},
        {"crop keeps links", "V1: 0-10a; A1: 0-10a", [](Project& p) { p = cropped(p, 2, 6); }, "V1: 0-4a; A1: 0-4a"},
        {"crop never starts before 0", "V1: 1.99-4", [](Project& p) { p = cropped(p, 2, 6); }, "V1: 0-2"},
    };
    for (const EditCase& c : cases) {
        Project p = sketch(c.before);
        ASSERT_EQ(layout(p), c.before) << c.name;
        c.edit(p);
        EXPECT_EQ(layout(p), c.after) << c.name;
    }
}

}  // namespace
}  // namespace lumivane
