/*
 * Checks strict UTF-8 validation, the repair of malformed text, and the cutting of long text for
 * quoting without splitting a character.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/Utf8.h"

namespace lumivane {
namespace {

TEST(Utf8, StrictCheckAndReplacementOfStrayBytes) {
    struct Case {
        std::string text;
        bool valid;
        std::string shown;
    };
    // Each stray byte becomes its own U+FFFD (EF BF BD), so the three-byte surrogate gives three.
    // A hex escape swallows any hex digits after it, so the character following one must not be
    // 0-9 or a-f.
    const std::vector<Case> cases = {
        {"plain ascii name.mov", true, "plain ascii name.mov"},
        {"Caf\xC3\xA9.mov", true, "Caf\xC3\xA9.mov"},                   // é composed
        {"Cafe\xCC\x81.mov", true, "Cafe\xCC\x81.mov"},                 // e + combining acute
        {"Caf\xE9.mov", false, "Caf\xEF\xBF\xBD.mov"},                  // Latin-1 é
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                // overlong "/"
        {"\xED\xA0\x80x", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // a surrogate
        {"cut\xE2\x82", false, "cut\xEF\xBF\xBD\xEF\xBF\xBD"},          // truncated at the end
        {"\xF0\x9F\x8E\xAC clip", true, "\xF0\x9F\x8E\xAC clip"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUTF8(c.text), c.valid) << c.text;
        EXPECT_EQ(withReplacementCharacters(c.text), c.shown) << c.text;
        EXPECT_TRUE(isUTF8(withReplacementCharacters(c.text)));
    }
}

TEST(Utf8, QuotedExcerptsStopAtTheLimitOnACharacterBoundary) {
    const struct {
        std::string text;
        std::size_t longest;
        std::string quoted;
    } cases[] = {
        {"short", 5, "short"},
        {"longer", 5, "longe\u2026"},
        {"ab\xC3\xA9", 3, "ab\u2026"},                // é would be split: left out whole
        {"\xF0\x9F\x8E\xACxy", 2, "\u2026"},
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(quotedExcerpt(c.text, c.longest), c.quoted) << c.text;
    // Without an explicit limit, longestQuote applies.
    const std::string huge(1 << 20, 'a');
    EXPECT_EQ(quotedExcerpt(huge), std::string(longestQuote, 'a') + "\u2026");
}

}  // namespace
}  // namespace lumivane
