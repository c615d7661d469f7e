/*
 * Fixes the text that ReportText makes of numbers, flags, lists and strings, since other tests and
 * report lines compare such text character by character. Tables of exact cases cover the known
 * forms, and two loops with fixed seeds check that a number's text reads back as the same number.
 * Three ways to write a number are kept apart: of gives the shortest exact form, fixed a set
 * number of decimals, and general the form of printf's %g. The last test repeats a few cases under
 * a comma-decimal locale.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "selfcheck/ReportText.h"
#include "support/GermanNumbers.h"

namespace lumivane {
namespace {

using ReportText::of;

TEST(ReportText, NumbersInTheirShortestFormWithAFraction) {
    struct Case {
        double value;
        const char* text;
    };
    // The cases sit on both sides of the switch to an exponent: 0.0001 is written out but
    // 0.000099999 is not, and 1e15 is written out but 9007199254740992, which is 2 to the power
    // 53, is not. Whole numbers keep a ".0", and negative zero keeps its sign.
    const Case cases[] = {
        {2, "2.0"},
        {4.5, "4.5"},
        {0.16, "0.16"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {123456789, "123456789.0"},
        {1e15, "1000000000000000.0"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        // very small and very large: exponent with a sign and two or more digits
        {1e-05, "1e-05"},
        {-1.5e-07, "-1.5e-07"},
        {0.000099999, "9.9999e-05"},
        {1e-100, "1e-100"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {1e16, "1e+16"},
        {2.5e300, "2.5e+300"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& k : cases) EXPECT_EQ(of(k.value), k.text) << k.text;
}

TEST(ReportText, EveryNumberReadsBackAsItself) {
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        // The power of ten spreads the values over some sixty orders of magnitude, so both the
        // plain and the exponent form come up.
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const std::string text = of(value);
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        // Exact equality is meant here: the shortest form may drop digits only as long as the same
        // double comes back.
        ASSERT_EQ(back, value) << text;
        // A point or an exponent has to be there, so that a double can't be mistaken for a whole
        // number.
        ASSERT_NE(text.find_first_of(".e"), std::string::npos) << text;
    }
}

// A float reads in its own shortest digits, not in those of the double it widens to.
TEST(ReportText, FloatsInTheirOwnShortestForm) {
    EXPECT_EQ(of(0.0f), "0.0");
    EXPECT_EQ(of(0.1f), "0.1");
    EXPECT_EQ(of(0.25f), "0.25");
    EXPECT_EQ(of(1.0f), "1.0");
    EXPECT_EQ(of(2e-5f), "2e-05");
    // Widened to double, the same value shows the digits that the float form above leaves out.
    EXPECT_EQ(of(static_cast<double>(0.1f)), "0.10000000149011612");
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(0, 1);
    for (int i = 0; i < 500; ++i) {
        const float value = level(random);
        const std::string text = of(value);
        // Lies outside the 0 to 1 of the random values, so a text that can't be read never passes
        // as a match.
        float back = -1;
        std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(back, value) << text;
    }
}

TEST(ReportText, OtherValuesListsAndFixedDecimals) {
    EXPECT_EQ(of(true), "true");
    EXPECT_EQ(of(false), "false");
    EXPECT_EQ(of(-42), "-42");
    EXPECT_EQ(of(std::int64_t{1280}), "1280");
    // A string literal converts to bool more readily than to std::string, so this also guards
    // against it coming out as "true".
    EXPECT_EQ(of("a b"), "a b");
    EXPECT_EQ(of(std::vector<double>{}), "[]");
    EXPECT_EQ(of(std::vector<double>{0.5}), "[0.5]");
    EXPECT_EQ(of(std::vector<std::array<double, 2>>{{0, 1}, {1, 2}}), "[[0.0, 1.0], [1.0, 2.0]]");
    // The elements of a vector<bool> are proxies rather than bools, and an inner list may be
    // empty.
    EXPECT_EQ(of(std::vector<std::vector<bool>>{{true}, {}}), "[[true], []]");
    EXPECT_EQ(ReportText::fixed(2.346, 2), "2.35");
    EXPECT_EQ(ReportText::fixed(0, 2), "0.00");
    EXPECT_EQ(ReportText::checks({{"Alpha", true}, {"beta", false}}), "Alpha=true beta=false");
}

// Six significant digits without trailing zeros, so 6.0 loses its fraction here while of would
// write "6.0".
TEST(ReportText, GeneralNumbersAsPrintfWritesThem) {
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"}, {6.0, "6"}, {0.0001, "0.0001"}, {0.00001, "1e-05"}, {1234567, "1.23457e+06"},
        {-2.25, "-2.25"}, {0, "0"}, {100000, "100000"}, {1.0 / 3, "0.333333"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ReportText::general(value), text) << text;
}

TEST(ReportText, QuotedTextsEscapeQuotesBackslashesAndApostrophesWhenAsked) {
    EXPECT_EQ(ReportText::quoted({}), "[]");
    EXPECT_EQ(ReportText::quoted({"A0 D3 B6", "B0"}), R"(["A0 D3 B6", "B0"])");
    const std::vector<std::string> odd{R"(say "hi")", R"(a\b)", "it's"};
    // Apostrophes stay as they are unless the second argument asks for them to be escaped, as on
    // the next line.
    EXPECT_EQ(ReportText::quoted(odd), R"(["say \"hi\"", "a\\b", "it's"])");
    EXPECT_EQ(ReportText::quoted(odd, true), R"(["say \"hi\"", "a\\b", "it\'s"])");
}

// A comma-decimal locale changes printf's numbers, never the report's.
TEST(ReportText, NumbersIgnoreTheNumericLocale) {
    testsupport::GermanNumbers german;
    if (!german.active()) GTEST_SKIP() << "no German locale could be built here (localedef or its sources missing)";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%g", 1.5);
    // Shows that printf really writes a comma now; otherwise the checks below would pass without
    // testing anything.
    ASSERT_STREQ(printed, "1,5") << "the locale is not in effect";
    EXPECT_EQ(ReportText::general(1.5), "1.5");
    // 1.625 is exact in binary and lies halfway between two results, so it goes to the even digit:
    // 1.62, not 1.63.
    EXPECT_EQ(ReportText::fixed(1.625, 2), "1.62");
    EXPECT_EQ(of(1.5), "1.5");
}

}  // namespace
}  // namespace lumivane
