/*
 * Checks an order that reads digits by value and ignores case, through both the list sort and
 * finderLess, and under a changed default locale.
 */
#include "platform/files/FinderOrder.h"

#include <QLocale>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace lumivane {
namespace {

using Names = std::vector<std::string>;

TEST(FinderOrder, DigitsByValueLettersWithoutCaseWholePathsCompared) {
    Names names = {"Take 10", "take 3", "Take 2"};
    sortInFinderOrder(names);
    EXPECT_EQ(names, (Names{"Take 2", "take 3", "Take 10"}));

    // By characters "clip10" would come before "clip2"; by value 2 is less than 10.
    Names clips = {"/m/clip10.mov", "/m/clip2.mov", "/m/interview.mp4", "/m/B-roll/x.mp4", "/m/a.mov"};
    sortInFinderOrder(clips);
    EXPECT_EQ(clips, (Names{"/m/a.mov", "/m/B-roll/x.mp4", "/m/clip2.mov", "/m/clip10.mov", "/m/interview.mp4"}));
    EXPECT_TRUE(finderLess("clip2", "clip10"));
    // Neither name is less than the other, so they count as equal.
    EXPECT_FALSE(finderLess("Clip", "clip"));
    EXPECT_FALSE(finderLess("clip", "Clip"));

    // Names that compare equal keep their order.
    Names same = {"B", "b", "B"};
    sortInFinderOrder(same);
    EXPECT_EQ(same, (Names{"B", "b", "B"}));
}

TEST(FinderOrder, TheCLocaleStillOrdersDigitsByValue) {
    // A thread makes its collator on first use, from the default locale at that moment.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    Names names = {"Take 10", "take 3", "Take 2"};
    // Joined before the locale is put back, so the new thread's collator is made under the C
    // locale.
    std::thread([&] { sortInFinderOrder(names); }).join();
    QLocale::setDefault(saved);
    EXPECT_EQ(names, (Names{"Take 2", "take 3", "Take 10"}));
}

}  // namespace
}  // namespace lumivane
