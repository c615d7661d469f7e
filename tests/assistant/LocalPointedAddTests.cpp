/*
 * Checks how a request to add library media becomes a reply and an edit plan. The tests sketch a
 * project, hand it to pointed with a request and a recipe, and compare the reply and the track
 * rows of the resulting project. A row lists name, start+length and, when the last argument is
 * true, @ and the source time where the clip begins. Requests that are not for this branch must
 * give no outcome.
 */
#include <gtest/gtest.h>

#include "LocalPointedTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;

LocalRecipe showing(const Uuid& media, std::string asked = {}, std::optional<double> seconds = std::nullopt) {
    LocalRecipe r;
    r.shown = {media};
    r.asked = std::move(asked);
    r.seconds = seconds;
    return r;
}

TEST(LocalPointedAddTest, AddsTheAskedMomentAfterTheEnd) {
    TimelineSketch s;
    s.project.fps = 25;
    s.clip(s.video("Park", 60), s.v(1), 0, 12.34);
    const Uuid girl = s.video("Girl", 60);
    LocalRecipe recipe = showing(girl, "little girl");
    recipe.moments[girl] = {10, 20, 30};
    const auto outcome = pointed(s.project, "add the little girl", recipe);
    EXPECT_EQ(said(outcome), "Added a 3-second clip of the little girl from Girl at the end.");
    // Both times land on whole frames at 25 fps. Park ends at 12.34 s, which is 308.5 frames, so
    // Girl starts on frame 309, at 12.36 s. The 3 seconds are centred on the moment at 20 s: 18.5
    // s is 462.5 frames, which becomes 463, or 18.52 s.
    EXPECT_EQ(trackRow(result(s.project, outcome), s.v(1), true), "Park 0+12.34@0 Girl 12.36+3@18.52");

    // Media already in the edit is not added again at the end.
    s.clip(girl, s.v(2), 0, 1);
    const auto again = pointed(s.project, "add the little girl", recipe);
    EXPECT_EQ(said(again), "Girl is already in your edit.");
    EXPECT_FALSE(again->plan);
}

TEST(LocalPointedAddTest, FitsTheLengthToTheFramesAndTheMedia) {
    struct Case {
        double fps;
        MediaKind kind;
        double mediaLength;
        std::optional<double> seconds;
        const char* reply;
        const char* row;
    };
    // With no moments the piece comes from the middle of the media. The 0.2 s asked is raised to
    // half a second: 15 frames at 30 fps, but 12.5 at 25 fps, which becomes 13, or 0.52 s. With no
    // length asked, 3 seconds is cut down to the 2 that the media has. An image has length 0, yet
    // takes the full 10.
    const Case cases[] = {
        {30, MediaKind::video, 60, 0.2, "Added a 1-second clip of New at the end.", "Old 0+4@0 New 4+0.5@29.7667"},
        {25, MediaKind::video, 60, 0.2, "Added a 1-second clip of New at the end.", "Old 0+4@0 New 4+0.52@29.76"},
        {30, MediaKind::video, 2, std::nullopt, "Added a 2-second clip of New at the end.", "Old 0+4@0 New 4+2@0"},
        {30, MediaKind::image, 0, 10, "Added a 10-second clip of New at the end.", "Old 0+4@0 New 4+10@0"},
        // An unusable rate leaves the times as they are.
        {0, MediaKind::video, 60, 1.234, "Added a 1-second clip of New at the end.", "Old 0+4@0 New 4+1.234@29.383"},
    };
    for (const Case& c : cases) {
        TimelineSketch s;
        s.project.fps = c.fps;
        s.clip(s.video("Old", 60), s.v(1), 0, 4);
        const Uuid media = c.kind == MediaKind::image ? s.image("New") : s.video("New", c.mediaLength);
        const auto outcome = pointed(s.project, "add it", showing(media, {}, c.seconds));
        EXPECT_EQ(said(outcome), c.reply) << c.fps;
        EXPECT_EQ(trackRow(result(s.project, outcome), s.v(1), true), c.row) << c.fps;
    }
}

TEST(LocalPointedAddTest, MakesRoomAtThePlayheadOnPictureAndSound) {
    TimelineSketch s;
    s.linked(s.video("A", 30, true), 0, 6);
    s.linked(s.video("B", 30, true), 6, 4);
    const Uuid dog = s.video("Dog", 20, true);
    const auto outcome = pointed(s.project, "add the dog right here", showing(dog, "dog"), {3, {}, std::nullopt});
    EXPECT_EQ(said(outcome), "Added a 3-second clip of the dog from Dog at the playhead.");
    ASSERT_TRUE(outcome && outcome->plan);
    const Project after = result(s.project, outcome);
    // The insert at 3 s cuts A in two. Its second half resumes at source time 3 and, like B, moves
    // 3 seconds later. Dog is taken from the middle of its 20 seconds, 10 - 1.5 = 8.5.
    EXPECT_EQ(trackRow(after, s.v(1), true), "A 0+3@0 Dog 3+3@8.5 A 6+3@3 B 9+4@0");
    EXPECT_EQ(trackRow(after, s.a(1), true), "A 0+3@0 Dog 3+3@8.5 A 6+3@3 B 9+4@0");
    // The new picture and sound belong together, as do the moved pieces.
    const auto linkOf = [&](const Uuid& track, double start) {
        return after.clips.find([&](const Clip& c) { return c.trackID == track && c.start == start; })->linkID;
    };
    // These are the starts of Dog, the second half of A, and B after the insert.
    for (double start : {3.0, 6.0, 9.0}) {
        EXPECT_TRUE(linkOf(s.v(1), start)) << start;
        EXPECT_EQ(linkOf(s.v(1), start), linkOf(s.a(1), start)) << start;
    }
    EXPECT_NE(linkOf(s.v(1), 3), linkOf(s.v(1), 6));

    // With the sound held on a locked track the picture could not make room alone.
    s.lock(s.a(1));
    EXPECT_EQ(said(pointed(s.project, "add the dog right here", showing(dog, "dog"), {3, {}, std::nullopt})),
              "Part of a linked clip is on a locked track, so nothing was changed.");
}

TEST(LocalPointedAddTest, LeavesOtherRequestsToTheOtherBranches) {
    TimelineSketch s;
    s.clip(s.video("Old", 60), s.v(1), 0, 4);
    const Uuid song = s.sound("Song", 60);
    const Uuid dog = s.video("Dog", 20);
    LocalRecipe whole = showing(dog);
    whole.wholeLibrary = true;
    const std::pair<const char*, LocalRecipe> cases[] = {
        {"add the song", showing(song)},
        {"show the dog", showing(dog)},
        {"add the dog", whole},
        {"add the dog", showing(Uuid::random())},
        {"add the dog", {}},
    };
    // "(none)" means there was no outcome, unlike a reply without a plan. The cases are a sound, a
    // verb other than adding, a whole-library recipe, an id the project lacks and an empty recipe.
    for (const auto& [request, recipe] : cases)
        EXPECT_EQ(said(pointed(s.project, request, recipe)), "(none)") << request;
}

}  // namespace
}  // namespace lumivane
