#include <gtest/gtest.h>

#include <tuple>

#include "LocalPointedTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

// A, B (with its sound on A1), C and D back to back on V1, 2 s each.
struct Edit {
    TimelineSketch s;
    Uuid a = s.clip(s.video("A", 30), s.v(1), 0, 2).id;
    Uuid b = s.linked(s.video("B", 30, true), 2, 2);
    Uuid c = s.clip(s.video("C", 30), s.v(1), 4, 2).id;
    Uuid d = s.clip(s.video("D", 30), s.v(1), 6, 2).id;
};

std::string moved(const Project& project, const char* request) {
    const auto outcome = pointed(project, request);
    return outcome ? trackRow(result(project, outcome), project.videoTracks[0].id) : "(none)";
}

TEST(LocalPointedMoveTest, SwapsAndReordersShots) {
    Edit e;
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"swap @clip:A and @clip:C", "Swapped A and C.", "C 0+2 B 2+2 A 4+2 D 6+2"},
        {"swap @clip:A and @clip:C, after all", "Swapped A and C.", "C 0+2 B 2+2 A 4+2 D 6+2"},
        {"put @clip:D in front of @clip:B", "Put D in front of B.", "A 0+2 D 2+2 B 4+2 C 6+2"},
        {"put @clip:A after @clip:C, not to the start", "Put A after C.", "B 0+2 C 2+2 A 4+2 D 6+2"},
        {"@clip:C to the start", "Moved C to the start.", "C 0+2 A 2+2 B 4+2 D 6+2"},
        {"end with @clip:B", "Moved B to the end.", "A 0+2 C 2+2 D 4+2 B 6+2"},
    };
    for (const auto& [request, reply, row] : cases) {
        EXPECT_EQ(said(pointed(e.s.project, request)), reply) << request;
        EXPECT_EQ(moved(e.s.project, request), row) << request;
    }
    // The sound of a moved shot goes with it.
    const auto swapped = pointed(e.s.project, "swap @clip:A and @clip:B");
    EXPECT_EQ(trackRow(result(e.s.project, swapped), e.s.a(1)), "B 0+2");
}

TEST(LocalPointedMoveTest, RepliesWhenNothingMoves) {
    Edit e;
    e.s.solid(e.s.v(1), 8, 2);
    e.s.video("Dog", 30);
    const std::pair<const char*, const char*> cases[] = {
        {"put @clip:B in front of @clip:C", "Put B in front of C \u2014 it was already there, so nothing changed."},
        {"@clip:A to the start", "Moved A to the start \u2014 it was already there, so nothing changed."},
        {"move @clip:Solid to the end",
         "Local can only move shots on the main video track, and Solid isn't one. For that, use Claude or ChatGPT."},
        {"move @media:Dog to the end", "Dog isn't in the edit, so there's nothing to move."},
        {"swap @clip:A with @clip:A", "A isn't in the edit, so there's nothing to move it next to."},
        // Not a move: the @clip mention then aims it at the selection.
        {"move @clip:A somewhere", LocalPointed::selectionCapability},
    };
    for (const auto& [request, reply] : cases) {
        const auto outcome = pointed(e.s.project, request, {}, {0, {}, std::nullopt});
        EXPECT_EQ(said(outcome), reply) << request;
        if (outcome) {
            EXPECT_FALSE(outcome->plan) << request;
        }
    }
    e.s.lock(e.s.v(1));
    EXPECT_EQ(said(pointed(e.s.project, "swap @clip:A and @clip:C")),
              "The main video track is locked, so nothing was moved.");
}

TEST(LocalPointedMoveTest, FindsShotsByMediaInStartOrder) {
    TimelineSketch s;
    const Uuid img = s.video("IMG_1607", 30);
    s.clip(s.video("Beach", 30), s.v(1), 0, 2);
    s.clip(img, s.v(1), 6, 2);
    const Uuid first = s.clip(img, s.v(1), 2, 4).id;
    const auto outcome = pointed(s.project, "open on @media:img_1607 now");
    EXPECT_EQ(said(outcome), "Moved IMG_1607 to the start.");
    EXPECT_EQ(clip(result(s.project, outcome), first)->start, 0);
    EXPECT_EQ(trackRow(result(s.project, outcome), s.v(1)), "IMG_1607 0+4 Beach 4+2 IMG_1607 6+2");
}

// A library name counts where it stands as a word of its own, not inside another word ("art" in
// "smart"), and not inside a mention.
TEST(LocalPointedMoveTest, NamesMediaByWholeWords) {
    TimelineSketch s;
    s.clip(s.video("Beach", 30), s.v(1), 0, 2);
    s.clip(s.video("Art", 30), s.v(1), 2, 2);
    const auto outcome = pointed(s.project, "a smart move: put @clip:Beach after art");
    EXPECT_EQ(said(outcome), "Put Beach after Art.");
    EXPECT_EQ(trackRow(result(s.project, outcome), s.v(1)), "Art 0+2 Beach 2+2");
    EXPECT_EQ(said(pointed(s.project, "put beach after art")), "Put Beach after Art.");
}

// Moved shots close the gaps between them, and overwrite what they come to lie over: a title on the main
// track, other sound beside their own.
TEST(LocalPointedMoveTest, ClosesGapsWithoutOverlappingClips) {
    TimelineSketch s;
    s.clip(s.video("A", 30), s.v(1), 0, 2);
    s.title(s.v(1), 2, 1, "Title");
    s.linked(s.video("B", 30, true), 3, 2);
    s.clip(s.sound("Music", 60), s.a(1), 0, 2.5);
    const auto outcome = pointed(s.project, "@clip:B to the start");
    EXPECT_EQ(said(outcome), "Moved B to the start.");
    const Project after = result(s.project, outcome);
    EXPECT_EQ(trackRow(after, s.v(1)), "B 0+2 A 2+2");
    EXPECT_EQ(trackRow(after, s.a(1)), "B 0+2 Music 2+0.5");
}

TEST(LocalPointedMoveTest, RefusesToPartAShotFromItsSoundOnALockedTrack) {
    Edit e;
    e.s.lock(e.s.a(1));
    const auto outcome = pointed(e.s.project, "swap @clip:A and @clip:B");
    EXPECT_EQ(said(outcome), "Part of a linked clip is on a locked track, so nothing was changed.");
    EXPECT_FALSE(outcome->plan);
    // Shots whose place stays the same may keep their sound where it is.
    EXPECT_EQ(said(pointed(e.s.project, "swap @clip:C and @clip:D")), "Swapped C and D.");
}

}  // namespace
}  // namespace lumivane
