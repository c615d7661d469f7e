// Where a file's content starts and where its pictures stand at a clip's start, from the ranges of its
// tracks and the frame rate its container states.
#include <gtest/gtest.h>

#include <optional>

#include "FakeFrameGrabber.h"
#include "media/MediaRuntime.h"
#include "media/ScrubStrips.h"
#include "support/EventLoop.h"

namespace lumivane {
namespace {

using namespace testsupport;

TEST(MediaRuntimeClock, TheContentStartsWhereTheClockDoesWhenThatIsLate) {
    struct Case {
        const char* name;
        std::optional<double> pictures, sound;  // each track's first second (none: no such track)
        double rate;                            // the pictures' stated frame rate
        std::optional<double> content;          // the asset's contentStart
        double picturesStandAt;                 // pictureClockStart
    };
    const Case cases[] = {
        {"both at 0", 0, 0, 30, std::nullopt, 0},
        {"an Opus sound's priming (WebM)", 0.007, -0.007, 30, std::nullopt, 0.007},
        {"pictures less than a frame after the sound, both at 0", 0.021, 0, 30, std::nullopt, 0.021},
        {"both 10 s in, the AAC priming ahead", 10.0, 9.978, 30, 10.0, 10.0},
        {"apart and late", 1.9, 1.4, 30, 1.4, 1.4},
        {"a real lead of 54 ms", 1.454, 1.4, 30, 1.4, 1.4},
        // A rate that is a timebase taken for one still counts a frame as 1/60 s at the least, and one
        // guessed far too low counts it as 1/24 s at the most.
        {"a rate of 1000 stated", 10.014, 10.0, 1000, 10.014, 10.014},
        {"a rate of 2 stated", 10.3, 10.0, 2, 10.0, 10.0},
        {"no rate stated", 10.02, 10.0, 0, 10.02, 10.02},
        {"an MP3's encoder delay", std::nullopt, 0.025, 0, 0.025, 0.025},
        {"a start that is rounding", std::nullopt, 0.00005, 0, std::nullopt, 0.00005},
        {"pictures alone, late", 3, std::nullopt, 25, 3.0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto runtime = madeUpRuntime("/nowhere/clip.mov", c.pictures.has_value(), c.sound.has_value());
        if (c.pictures) {
            runtime->videoTrack->nominalFrameRate = c.rate;
            runtime->videoRange = {*c.pictures, 4};
        }
        if (c.sound) runtime->audioRange = {*c.sound, 4};
        EXPECT_EQ(runtime->contentStart(), c.content);
        EXPECT_DOUBLE_EQ(runtime->pictureClockStart(), c.picturesStandAt);
    }
}

// A filmstrip spreads its pictures over the file's content, from where it starts.
TEST(MediaRuntimeClock, AFilmstripOfALateFileCoversItsContent) {
    auto strips = std::make_shared<ScrubStrips>();
    auto grabber = std::make_shared<FakeFrameGrabber>();
    grabber->answerAtOnce = [](int index, double) { return std::optional<QImage>(filled(QColor(index, 0, 0))); };
    strips->grabberFactory = factoryOf(grabber);
    auto runtime = madeUpRuntime("/nowhere/late.mov", true, true);
    runtime->videoRange = runtime->audioRange = {1.4, 4};
    const Uuid id = Uuid::random();
    strips->enqueue(id, runtime, false, 5.4);
    ASSERT_TRUE(spinUntil([&] { return strips->strips().count(id) != 0; }, 60000));
    ASSERT_EQ(grabber->times.size(), 24u);
    EXPECT_DOUBLE_EQ(grabber->times.front(), 1.4);
    EXPECT_NEAR(grabber->times.back(), 5.35, 1e-9);
    EXPECT_NE(ScrubStrips::stripFile(runtime->path(), 1.4), ScrubStrips::stripFile(runtime->path()))
        << "a strip made over the whole file's seconds is never taken for it";
}

}  // namespace
}  // namespace lumivane
