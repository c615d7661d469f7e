// Numbers in texts keep the full stop whatever the person's locale.
#include "model/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "model/FrameSettings.h"
#include "model/TimeText.h"
#include "support/GermanNumbers.h"

namespace lumivane {
namespace {

using testsupport::GermanNumbers;

// Runs with a decimal comma in force, the setting in which plain printf output would go wrong. A
// machine where no such locale can be built skips the test rather than failing it.
TEST(NumberText, NumbersKeepTheFullStopUnderAGermanLocale) {
    GermanNumbers german;
    if (!german.active()) GTEST_SKIP() << "no German locale could be built here";
    char printed[16];
    // Proves that the C library now prints 1.5 as "1,50". Without this check the cases below could
    // pass with no comma locale at all and show nothing.
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    ASSERT_STREQ(printed, "1,50") << "the locale is in force";

    struct Case {
        std::string got, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ties go to the even digit: -0.125 is exact in binary and gives "-0.12". A negative digit
    // count acts as 0, so 2.5 becomes "2". The shortest form keeps six significant digits, hence
    // "1.23457e+08". Trimming turns "-0.000" into "0" without a sign but leaves the zeros of 1500,
    // which stand before the point.
    for (const Case& c : {Case{fixedText(1.5, 2), "1.50"}, Case{fixedText(-0.125, 2), "-0.12"},
                          Case{fixedText(29.97, 0), "30"}, Case{fixedText(1234567.891, 3), "1234567.891"},
                          Case{fixedText(2.5, -3), "2"}, Case{fixedText(nan, 2), "nan"},
                          Case{shortestText(29.97), "29.97"}, Case{shortestText(25), "25"},
                          Case{shortestText(0.5), "0.5"}, Case{shortestText(1e6), "1e+06"},
                          Case{shortestText(123456789), "1.23457e+08"},
                          Case{trimmedFixedText(6, 3), "6"}, Case{trimmedFixedText(13.5, 3), "13.5"},
                          Case{trimmedFixedText(0.1234, 3), "0.123"}, Case{trimmedFixedText(-0.0001, 3), "0"},
                          Case{trimmedFixedText(1500, 0), "1500"}, Case{trimmedFixedText(nan, 3), "nan"},
                          // The texts people see.
                          Case{fpsLabel(29.97002997), "29.97 fps"}, Case{fpsLabel(25), "25 fps"},
                          Case{formatShortDuration(2.5), "2.5s"}, Case{formatGain(-3.5), "\u22123.5 dB"}})
        EXPECT_EQ(c.got, c.want);
}

TEST(NumberText, NumbersReadWithAFullStopWhateverTheLocale) {
    GermanNumbers german;
    if (!german.active()) GTEST_SKIP() << "no German locale could be built here";
    EXPECT_EQ(numberFromText("1.5"), 1.5);
    EXPECT_EQ(numberFromText("200"), 200.0);
    EXPECT_EQ(numberFromText("0.01"), 0.01);
    // The whole text has to be the number: leading spaces, trailing letters and a second point
    // give no value, not a partial one. "1,5" matters most, since a reader that followed the
    // locale would accept it here.
    for (const char* bad : {"", "1,5", "1.2.3", ".", "1.5x", " 2", "two"})
        EXPECT_EQ(numberFromText(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace lumivane
