// The mention and typed-time checks on the song-fit project, with the program's own readers, planner and
// agent prompt; and the readers' edge cases on their own.
#include <gtest/gtest.h>

#include "assistant/MagicMention.h"
#include "assistant/MagicTimes.h"
#include "selfcheck/groups/MentionChecks.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/Fixtures.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {
namespace {

// Runs all the requests once on the shared fixture and then reads the results one by one with
// EXPECT, so a single run shows every result that fails.
TEST(MentionChecks, EveryResultHoldsAndTheLabelsComeTopTrackFirst) {
    const SongFitProject fit = songFitProject();
    const std::size_t clips = fit.project.clips.size();
    const MentionResults r = runMentionChecks(fit);
    EXPECT_TRUE(r.find);
    EXPECT_TRUE(r.plain);
    EXPECT_TRUE(r.remove);
    // Unlike its neighbours this result is a deviation, not a flag, and has to stay under a
    // millionth.
    EXPECT_LT(r.end, 0.000001);
    EXPECT_TRUE(r.range);
    EXPECT_TRUE(r.look);
    EXPECT_TRUE(r.whole);
    EXPECT_TRUE(r.brief);
    EXPECT_TRUE(r.move);
    EXPECT_TRUE(r.keep);
    EXPECT_TRUE(r.clip);
    EXPECT_TRUE(r.time);
    EXPECT_TRUE(r.typed);
    // A repeated name gets a number from its second clip on, so A stays plain and the next one
    // reads A·2.
    EXPECT_EQ(r.names, (std::vector<std::string>{"Hi", "Hi·2", "A", "Song", "B", "A·2", "B·2"}));
    EXPECT_EQ(fit.project.clips.size(), clips) << "every request runs on a copy";
}

TEST(MentionChecks, PointersSelectTheEarliestMainTrackClip) {
    const SongFitProject fit = songFitProject();
    const MagicPointers p = mentionPointers(fit);
    // ASSERT rather than EXPECT, because the next line indexes the list; the range below is
    // guarded the same way before it is dereferenced.
    ASSERT_EQ(p.selected.size(), 1u);
    EXPECT_EQ(p.selected[0], fit.project.clips[0].id);
    EXPECT_DOUBLE_EQ(p.playhead, 7);
    ASSERT_TRUE(p.range);
    EXPECT_EQ(*p.range, (TimeRange{2, 4}));
}

TEST(MentionChecks, ReadersOnTheirEdgeCases) {
    SharedList<MediaAsset> media;
    MediaAsset img = fakeSilentVideoAsset("IMG_1607.MOV", 10);
    media.push_back(img);
    // None of these is a mention: an @ inside a mail address, an @ before ordinary words, and a
    // keyword that runs on into a longer word.
    for (const char* text : {"write to ana@mail.example", "@nothing here", "stop at @playheads"})
        EXPECT_TRUE(MagicMention::parse(text, media, {}, {}).empty()) << text;
    // The mention leaves out the file's extension and is in lower case, yet has to resolve to the
    // id of IMG_1607.MOV.
    const auto found = MagicMention::parse("open on @media:img_1607 now", media, {}, {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].mention, MagicMention::media(img.id));
    // The range covers the mention with its @ sign: "open on " takes 8 characters, and
    // "@media:img_1607" is 15 long.
    EXPECT_EQ(found[0].range.location, 8);
    EXPECT_EQ(found[0].range.length, 15);

    // Three parts read as hours, minutes and seconds: 3600 + 2 * 60 + 30 = 3750.
    const auto hours = MagicTimes::find("at 1:02:30", 30);
    ASSERT_FALSE(hours.empty());
    EXPECT_DOUBLE_EQ(hours[0].seconds, 3750);
    // The fourth part counts frames at the given rate, so 5 seconds and 15 frames at 30 per second
    // make 5.5.
    const auto frames = MagicTimes::typedRange("between 00:00:05:15 and 00:00:06:00", 30);
    ASSERT_TRUE(frames);
    EXPECT_DOUBLE_EQ(frames->start, 5.5);
    // A single typed time is found as a time but doesn't make a range, which needs two.
    EXPECT_EQ(typedTimeSeconds(MagicTimes::find("make it 0:30", 30)), std::vector<double>{30});
    EXPECT_FALSE(MagicTimes::typedRange("make it 0:30", 30));
}

}  // namespace
}  // namespace lumivane
