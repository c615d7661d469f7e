/*
 * Checks how times typed in a request are read, joined into ranges and picked out for
 * highlighting. Single times are found first as text, seconds and position; two of them with a
 * connector between them make a range. Whether a time is a clock time or a number with a unit
 * decides how much context it needs, and this difference runs through all three tests.
 */
#include <gtest/gtest.h>

#include "assistant/MagicTimes.h"

namespace lumivane {
namespace {

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// The expected reading of one time; unitOnly marks a number with a seconds unit, as opposed to a
// clock time or timecode.
struct Time {
    const char* text;
    double seconds;
    bool unitOnly;
};

TEST(MagicTimesTest, FindsClockTimesTimecodesAndSeconds) {
    struct Case {
        const char* text;
        double fps;
        std::vector<Time> expected;
    };
    // A fourth field counts frames: 15 at 30 fps adds 0.5 to 5 seconds, and at 1 fps it adds 15. A
    // rate of 0 is treated as 1, so nothing is divided by zero. A bare number needs a unit, the
    // last field needs two digits, and five fields are not read at all, not even in part.
    const Case cases[] = {
        {"at 1:02:30", 30, {{"1:02:30", 3750, false}}},
        {"make it 0:30", 30, {{"0:30", 30, false}}},
        {"0:75", 30, {{"0:75", 75, false}}},
        {"at 0:01.5 and 1:02:03.25", 30, {{"0:01.5", 1.5, false}, {"1:02:03.25", 3723.25, false}}},
        {"00:00:05:15", 30, {{"00:00:05:15", 5.5, false}}},
        {"00:00:05;15", 30, {{"00:00:05;15", 5.5, false}}},
        {"00:00:05:15", 1, {{"00:00:05:15", 20, false}}},
        {"00:00:05:15", 0, {{"00:00:05:15", 20, false}}},
        {"2.5 SEC", 30, {{"2.5 SEC", 2.5, true}}},
        {"5s then 10 seconds, 3 secs", 30, {{"5s", 5, true}, {"10 seconds", 10, true}, {"3 secs", 3, true}}},
        {"5 shots", 30, {}},
        {"1.5", 30, {}},
        {"1:2", 30, {}},
        {"1:02:03:04:05", 30, {}},
        {"x1:30", 30, {{"1:30", 90, false}}},
        {"v1.2:30", 30, {}},
        {"\u0661:\u0663\u0660", 30, {}},  // Arabic-Indic digits are not read
        {"10s 0:05", 30, {{"10s", 10, true}, {"0:05", 5, false}}},
    };
    for (const Case& c : cases) {
        const auto found = MagicTimes::find(q(c.text), c.fps);
        // The loop indexes both lists by the same number, so the test must stop here when their
        // sizes differ.
        ASSERT_EQ(found.size(), c.expected.size()) << c.text;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].text, q(c.expected[i].text)) << c.text;
            EXPECT_DOUBLE_EQ(found[i].seconds, c.expected[i].seconds) << c.text;
            EXPECT_EQ(found[i].unitOnly, c.expected[i].unitOnly) << c.text;
            // The reported range has to cut exactly the found text out of the request. The view
            // looks into a temporary string, which lives until the comparison is done.
            EXPECT_EQ(QStringView(q(c.text)).sliced(found[i].range.location, found[i].range.length), found[i].text);
        }
    }
}

TEST(MagicTimesTest, RangesAreTwoTimesJoinedByAConnector) {
    struct Case {
        const char* text;
        std::optional<std::tuple<double, double, const char*>> expected;
    };
    // Plain seconds make a range only after "from" or "between", so "5s to 6s" gives nothing, nor
    // does "0:05 to 6s". The end must come after the start; if a pair fails, the next one is
    // tried, so "0:10 to 0:05 to 0:20" gives 5 to 20. The text includes the opening word when
    // there is one.
    const Case cases[] = {
        {"between 00:00:05:15 and 00:00:06:00 find a better clip", {{5.5, 6, "between 00:00:05:15 and 00:00:06:00"}}},
        {"from 5s to 6.5 seconds", {{5, 6.5, "from 5s to 6.5 seconds"}}},
        {"cut 0:05 to 0:06", {{5, 6, "0:05 to 0:06"}}},
        {"0:05-0:10", {{5, 10, "0:05-0:10"}}},
        {"0:05 \u2013 0:10", {{5, 10, "0:05 \u2013 0:10"}}},
        {"0:05 \u2014 0:10", {{5, 10, "0:05 \u2014 0:10"}}},
        {"0:05 until 0:10", {{5, 10, "0:05 until 0:10"}}},
        {"0:05 THROUGH 0:10", {{5, 10, "0:05 THROUGH 0:10"}}},
        {"From 0:05 till 0:10", {{5, 10, "From 0:05 till 0:10"}}},
        {"between 5s and 6s", {{5, 6, "between 5s and 6s"}}},
        {"0:10 to 0:05", std::nullopt},
        {"from 0:10 to 0:05", std::nullopt},
        {"0:05 and then 0:10", std::nullopt},
        {"5s to 6s", std::nullopt},
        {"0:05 to 6s", std::nullopt},
        {"make it 0:30 long", std::nullopt},
        {"make it 30s, fast", std::nullopt},
        {"0:10 to 0:05 to 0:20", {{5, 20, "0:05 to 0:20"}}},
    };
    for (const Case& c : cases) {
        const auto range = MagicTimes::typedRange(q(c.text), 30);
        ASSERT_EQ(range.has_value(), c.expected.has_value()) << c.text;
        // Both sides are known to be empty here, so there is nothing more to compare.
        if (!range) continue;
        EXPECT_DOUBLE_EQ(range->start, std::get<0>(*c.expected)) << c.text;
        EXPECT_DOUBLE_EQ(range->end, std::get<1>(*c.expected)) << c.text;
        EXPECT_EQ(range->text, q(std::get<2>(*c.expected))) << c.text;
    }
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

TEST(MagicTimesTest, HighlightsClockTimesAndSecondsThatMakeARange) {
    struct Case {
        const char* text;
        std::vector<Utf16Range> ranges;
    };
    // Ranges are location and length. A clock time is marked wherever it stands, seconds only as
    // an end of a range. Clock times come first in the list, then the ends of a range with
    // seconds, so the order is part of the check.
    const Case cases[] = {
        {"cut 0:05 to 10s", {{4, 4}}},
        {"from 5s to 10s", {{5, 2}, {11, 3}}},
        // No value check: a range written backwards is still bold.
        {"between 9s and 2s", {{8, 2}, {15, 2}}},
        {"5s to 10s", {}},
        {"from 0:05 to 0:08", {{5, 4}, {13, 4}}},
        // A clock time in a range with seconds comes twice.
        {"from 5s to 0:06", {{11, 4}, {5, 2}, {11, 4}}},
    };
    for (const Case& c : cases) EXPECT_EQ(MagicTimes::highlightRanges(q(c.text)), c.ranges) << c.text;
}

}  // namespace
}  // namespace lumivane
