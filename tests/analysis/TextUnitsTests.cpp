// Characters, whitespace, blank texts and search words as a person reads them.
#include <gtest/gtest.h>

#include "analysis/TextUnits.h"

namespace lumivane {
namespace {

using Words = std::vector<std::string>;

TEST(TextUnits, CharactersAreWhatAPersonSees) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"coffee,", 7},
        {"caf\u00e9", 4},                 // precomposed é
        {"cafe\u0301", 4},                // e and a combining accent: one character
        {"a\r\nb", 3},                    // a line break of two code points
        {"\U0001F469\u200D\U0001F4BB", 1},  // one emoji made of three code points
        {"\u65e5\u672c", 2},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(characterCount(text), count) << text;
}

TEST(TextUnits, TextIsCutWhereACharacterEnds) {
    const std::string flags = "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA";  // France, Germany
    const std::string joined = "\U0001F469\u200D\U0001F4BB";                // one emoji of three code points
    struct Case {
        std::string text;
        std::size_t at;
        std::size_t boundary;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 1, 1},
        {"abc", 3, 3},
        {"abc", 9, 3},
        {"cafe\u0301!", 4, 3},     // before the accent: the "e" goes too
        {"cafe\u0301!", 6, 6},     // after it
        {"\u00e9\u00e9", 2, 2},     // precomposed
        {"a\r\nb", 2, 1},
        {flags, 4, 0},
        {flags, 8, 8},
        {flags, 12, 8},
        {"x" + flags, 5, 1},
        {"x" + flags, 9, 9},
        {joined, 4, 0},
        {joined, 7, 0},
        {joined + "e", 11, 11},
        {"\xC3" "e\u0301", 2, 1},  // a byte that is no character of valid UTF-8 stands alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " at " << c.at);
        EXPECT_EQ(characterBoundaryAtOrBefore(c.text, c.at), c.boundary);
    }
}

TEST(TextUnits, WhitespaceOfEveryKindSplitsButOnlySpacesAndTabsAreBlank) {
    EXPECT_EQ(splitAtWhitespace("  a  b "), (Words{"a", "b"}));
    EXPECT_EQ(splitAtWhitespace("New\nYork\tCity\u2003now\u3000then\u00a0end"),
              (Words{"New", "York", "City", "now", "then", "end"}));
    EXPECT_EQ(splitAtWhitespace("\u2028\u2029 \r\n"), Words{});
    EXPECT_EQ(splitAtWhitespace("caf\u00e9\u202fau\u205flait"), (Words{"caf\u00e9", "au", "lait"}));
    EXPECT_EQ(splitAtWhitespace("bad\xff byte"), (Words{"bad\xff", "byte"}));

    const std::pair<std::string, bool> blanks[] = {
        {"", true},       {" \t ", true},   {"\u3000\u00a0\u2009\t", true},
        {"\n", false},    {" \r ", false},  {" a ", false},
    };
    for (const auto& [text, blank] : blanks) EXPECT_EQ(isBlank(text), blank) << text;
}

TEST(TextUnits, SearchWordsAreLowerCaseRunsOfLettersNumbersAndPlainApostrophes) {
    const std::pair<std::string, Words> cases[] = {
        {"Don't STOP\u2014now!", {"don't", "stop", "now"}},
        {"well-known", {"well", "known"}},
        {"it\u2019s", {"it", "s"}},                       // a typographic apostrophe separates
        {"?!", {}},
        {"\u00c9COLE \u00e9t\u00e9", {"\u00e9cole", "\u00e9t\u00e9"}},
        {"CAFE\u0301 au lait", {"cafe\u0301", "au", "lait"}},  // the accent stays on its letter
        {"\u0663\u0664 \u00bd-time", {"\u0663\u0664", "\u00bd", "time"}},  // Arabic-Indic digits, a fraction
        {"\u041F\u0420\u0418\u0412\u0415\u0422, \u043C\u0438\u0440", {"\u043F\u0440\u0438\u0432\u0435\u0442", "\u043C\u0438\u0440"}},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(lowercasedWords(text), words) << text;
}

}  // namespace
}  // namespace lumivane
