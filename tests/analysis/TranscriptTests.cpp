// Transcript words: plain text, lines, spans of speech and phrase search.
#include <gtest/gtest.h>

#include "analysis/TextUnits.h"
#include "analysis/Transcript.h"

namespace lumivane {
namespace {

using Word = Transcript::Word;

// "Welcome back. It's raining." with a pause after "back.".
const std::vector<Word> welcome{{1.0, 1.4, "Welcome"}, {1.4, 2.0, "back."}, {5.0, 5.5, "It's"}, {5.5, 6.0, "raining."}};

// Ten words at positions 0 to 9, one a second.
std::vector<Word> tenWords() {
    std::vector<Word> words;
    for (int i = 0; i < 10; ++i) words.push_back({double(i), i + 0.5, "w" + std::to_string(i)});
    return words;
}

TEST(Transcript, TextLinesAndSpans) {
    EXPECT_EQ(Transcript::text(welcome), "Welcome back. It's raining.");
    EXPECT_EQ(Transcript::text({}), "");

    EXPECT_EQ(mergeTimeRanges(welcome, 0.45), (std::vector<Transcript::Span>{{1.0, 2.0}, {5.0, 6.0}}));
    const auto lines = sentenceLines(welcome, 0.8);
    EXPECT_EQ(lines, (std::vector<Transcript::Line>{{1.0, 2.0, "Welcome back."}, {5.0, 6.0, "It's raining."}}));
    EXPECT_TRUE(sentenceLines({}, 0.8).empty());
    EXPECT_TRUE(mergeTimeRanges({}, 0.45).empty());

    // A gap of exactly the maximum (or the merge gap) separates; an overlap joins, keeping the later end.
    const std::vector<Word> gaps{{0, 1, "a"}, {1.75, 2, "b"}, {1.875, 1.9375, "c"}, {2.5, 3, "d"}};
    EXPECT_EQ(sentenceLines(gaps, 0.75), (std::vector<Transcript::Line>{{0, 1, "a"}, {1.75, 3, "b c d"}}));
    EXPECT_EQ(mergeTimeRanges(gaps, 0.75), (std::vector<Transcript::Span>{{0, 1}, {1.75, 3}}));
    EXPECT_EQ(mergeTimeRanges(gaps, 0.5), (std::vector<Transcript::Span>{{0, 1}, {1.75, 2}, {2.5, 3}}));
    // "Mr." ends its line like any word ending in ".".
    EXPECT_EQ(sentenceLines({{0, 0.3, "Mr."}, {0.3, 0.6, "Smith"}}, 0.8).size(), 2u);
}

TEST(Transcript, ContainmentComparesTheSearchWordsOfTheWholeText) {
    struct Case {
        const char* phrase;
        bool prefix;
        bool found;
    };
    const Case cases[] = {
        {"it's RAINING", false, true}, {"raining it's", false, false}, {"it's rai", true, true},
        {"it's rai", false, false},    {"welc raining", true, false},  {"back it's", false, true},
        {"?!", true, false},           {"", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Transcript::containsPhrase(c.phrase, c.prefix, welcome), c.found) << c.phrase;

    // A hyphenated spoken word counts as two here, but its key for the other searches is its first half.
    const std::vector<Word> known{{0, 1, "a"}, {1, 2, "well-known"}, {2, 3, "fact"}};
    EXPECT_TRUE(Transcript::containsPhrase("known fact", false, known));
    EXPECT_FALSE(Transcript::findPhrase("known", false, known));
    EXPECT_TRUE(Transcript::phraseMatches("known", known).empty());
    EXPECT_EQ(Transcript::phraseMatches("well fact", known).size(), 1u);
    // A typographic apostrophe splits, so it does not match a spoken "it's".
    EXPECT_FALSE(Transcript::containsPhrase("it\u2019s", false, welcome));

    // A search text made once serves many phrases; only whole words match, the last one maybe as a beginning.
    const auto said = Transcript::searchText(welcome);
    EXPECT_EQ(said, " welcome back it's raining");
    const std::pair<std::vector<std::string>, bool> found[] = {
        {{"back", "it"}, true},   {{"ack", "it's"}, false}, {{"raining"}, true}, {{"rain"}, true},
        {{"welcome", "back", "it's", "raining", "more"}, false},
    };
    for (const auto& [words, prefixFound] : found) {
        EXPECT_EQ(Transcript::containsPhrase(words, true, said), prefixFound) << words.front();
        EXPECT_FALSE(Transcript::containsPhrase(words, false, said) && words.back() == "it") << words.front();
    }
    EXPECT_FALSE(Transcript::containsPhrase(std::vector<std::string>{"back", "it"}, false, said));
    EXPECT_TRUE(Transcript::containsPhrase(std::vector<std::string>{"back", "it's"}, false, said));
    EXPECT_FALSE(Transcript::containsPhrase(std::vector<std::string>{"rain"}, false, said));
    // A later occurrence is found when an earlier one only begins the last word.
    const std::vector<Word> twice{{0, 1, "rainy"}, {1, 2, "rain"}};
    EXPECT_TRUE(Transcript::containsPhrase("rain", false, twice));
}

TEST(Transcript, ContainmentInALongSearchTextAgreesWithAPlainScan) {
    // Filler words of every length put the spoken words at every place in a block of sixteen bytes, with
    // near misses (a longer word, a word begun) and a second, whole occurrence after a begun one.
    const auto plainly = [](const std::vector<std::string>& phrase, bool prefix, const std::string& text) {
        std::string wanted;
        for (const std::string& word : phrase) wanted += " " + word;
        for (std::size_t at = 0; at + wanted.size() <= text.size(); ++at)
            if (text.compare(at, wanted.size(), wanted) == 0 &&
                (prefix || at + wanted.size() == text.size() || text[at + wanted.size()] == ' '))
                return true;
        return false;
    };
    const std::vector<std::vector<std::string>> phrases = {
        {"a"}, {"you"}, {"ou"}, {"thank", "you"}, {"thank", "yo"}, {"thank", "you", "all"}, {"ank", "you"}};
    const std::string filler = "tuoyutauoyatuu";  // the phrases' bytes, never after a space
    int found = 0, missed = 0;
    for (std::size_t before = 0; before <= 40; ++before)
        for (const std::size_t after : {0, 1, 2, 15, 16, 17, 40})
            for (const std::string said : {"thank you", "thank your", "thank yo", "thanks you", "a", "thank you all",
                                           "thank your thank you"}) {
                std::string text;
                if (before > 0) text += " " + (filler + filler + filler).substr(0, before);
                text += " " + said;
                if (after > 0) text += " " + (filler + filler + filler).substr(0, after);
                for (const auto& phrase : phrases)
                    for (const bool prefix : {false, true}) {
                        const bool expected = plainly(phrase, prefix, text);
                        EXPECT_EQ(Transcript::containsPhrase(phrase, prefix, text), expected)
                            << "\"" << text << "\" " << phrase.front() << " " << prefix;
                        ++(expected ? found : missed);
                    }
            }
    EXPECT_GT(found, 1000);
    EXPECT_GT(missed, 1000);
}

TEST(Transcript, SearchTextHasTheSearchWordsOfTheJoinedTexts) {
    // Each spoken word's texts, and the search text expected (always lowercasedWords of the joined text).
    struct Case {
        std::vector<std::string> said;
        std::string searched;
    };
    const std::vector<Case> cases = {
        {{"Don't", "STOP\u2014now!", "well-known", "it\u2019s", "?!"}, " don't stop now well known it s"},
        {{"R2-D2's", "'quoted'", "a.b.c", "x_y", "tab\tand\r\nbreak"}, " r2 d2's 'quoted' a b c x y tab and break"},
        {{"\u00c9COLE", "\u00e9t\u00e9", "CAFE\u0301", "\u041F\u0420\u0418\u0412\u0415\u0422,", "\u0663\u0664"},
         " \u00e9cole \u00e9t\u00e9 cafe\u0301 \u043f\u0440\u0438\u0432\u0435\u0442 \u0663\u0664"},
        {{"", "two  spaces", "", ""}, " two spaces"},
        // Marks that join the space before them, a letter that joins the one after it, a sign that lower-cases
        // to ASCII, a bad byte: wherever the texts meet, the joined text decides.
        {{"go", "\u0301on", "a", "\uFF9Ex", "b\u0D4E", "c", "\u212Aelvin", "bad\xff", "end"}, {}},
        {{"\u0E33a", "\u200D\U0001F600", "\u0130stanbul", "\U0001F1E9", "\U0001F1EA", "OK"}, {}},
        // Letters only, read eight bytes at a time: shorter than, exactly and just over one and two chunks.
        {{"a", "Be", "CAT", "thAnK", "YOU", "MouNTaiN", "mountains", "ABCDEFGHIJKLMNOP", "abcdefghijklmnopQ"},
         " a be cat thank you mountain mountains abcdefghijklmnop abcdefghijklmnopq"},
        // A byte the letter reading refuses, in the last place of the first chunk or the first of the next.
        {{"abcdefg\u00e9", "ABCDEFGH\u00c9", "Abcdef9", "ABCDEFGH'", "abcdefg-H", "ABCDEFGH.", "ABCDEFG@", "abcdefgh["},
         " abcdefg\u00e9 abcdefgh\u00e9 abcdef9 abcdefgh' abcdefg h abcdefgh abcdefg abcdefgh"},
    };
    for (const Case& c : cases) {
        std::vector<Word> words;
        for (const std::string& text : c.said) words.push_back({0, 1, text});
        std::string reference;
        for (const std::string& word : lowercasedWords(Transcript::text(words))) reference += " " + word;
        SCOPED_TRACE(Transcript::text(words));
        EXPECT_EQ(Transcript::searchText(words), reference);
        if (!c.searched.empty()) {
            EXPECT_EQ(Transcript::searchText(words), c.searched);
        }
    }
    EXPECT_EQ(Transcript::searchText({}), "");
}

TEST(Transcript, SearchTextOfAnyByteAnywhereInAWord) {
    // Words of 1 to 18 letters with one byte put in at each place, between ASCII words: the bytes next to the
    // letters' ranges, those whose case bit makes them look like letters or "'", digits, "'" and non-ASCII.
    const std::string bytes[] = {"@", "[", "`", "{", "\x01", "\x07", "\x1a", "\x7f", "0", "9", "'", "-",
                                 " ", "\u00c9", "\u00e9", "\xff"};
    const std::string letters = "aBcDeFgHiJkLmNoPqR";
    for (std::size_t size = 1; size <= letters.size(); ++size)
        for (std::size_t at = 0; at <= size; ++at)
            for (const std::string& byte : bytes) {
                std::string word = letters.substr(0, size);
                word.insert(at, byte);
                const std::vector<Word> words{{0, 1, "Go"}, {1, 2, word}, {2, 3, "ON"}};
                std::string reference;
                for (const std::string& found : lowercasedWords(Transcript::text(words))) reference += " " + found;
                EXPECT_EQ(Transcript::searchText(words), reference) << "\"" << word << "\"";
            }
}

TEST(Transcript, FirstMatchWithItsSnippet) {
    EXPECT_EQ(Transcript::findPhrase("rai", true, welcome), (Transcript::Snippet{"Welcome back. It's", "raining.", ""}));
    EXPECT_FALSE(Transcript::findPhrase("rai", false, welcome));
    EXPECT_FALSE(Transcript::findPhrase("?!", true, welcome));
    EXPECT_EQ(Transcript::findPhrase("WELCOME back", false, welcome),
              (Transcript::Snippet{"", "Welcome back.", "It's raining."}));

    const auto ten = tenWords();
    EXPECT_EQ(Transcript::findPhrase("w5", false, ten), (Transcript::Snippet{"…w2 w3 w4", "w5", "w6 w7 w8 w9"}));
    EXPECT_EQ(Transcript::findPhrase("w7 w8", false, ten), (Transcript::Snippet{"…w4 w5 w6", "w7 w8", "w9"}));
    EXPECT_EQ(Transcript::findPhrase("w3", false, ten), (Transcript::Snippet{"w0 w1 w2", "w3", "w4 w5 w6 w7…"}));
}

TEST(Transcript, EveryMatchWithItsTimesAndContext) {
    const std::vector<Word> la{{0, 1, "la"}, {1, 2, "La"}, {2, 3, "la!"}};
    const auto matches = Transcript::phraseMatches("la la", la);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0], (Transcript::Match{0, 2, "la La la!"}));
    EXPECT_EQ(matches[1], (Transcript::Match{1, 3, "la La la!"}));

    const auto ten = tenWords();
    EXPECT_EQ(Transcript::phraseMatches("w5", ten), (std::vector<Transcript::Match>{{5, 5.5, "w1 w2 w3 w4 w5 w6 w7 w8 w9"}}));
    EXPECT_EQ(Transcript::phraseMatches("w1", ten)[0].context, "w0 w1 w2 w3 w4 w5 w6");
    EXPECT_TRUE(Transcript::phraseMatches("w", ten).empty());  // never a prefix here
    EXPECT_TRUE(Transcript::phraseMatches("?!", ten).empty());
}

}  // namespace
}  // namespace lumivane
