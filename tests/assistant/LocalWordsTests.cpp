/*
 * Feeds typed requests to the word readers and compares what each one extracts: a title, a speed,
 * a shot count or a yes/no flag. The later tests are tables whose loop turns a row's request into
 * a QString, calls the reader and prints the request on failure. In the title, speed and shot
 * count tables, std::nullopt means the request asked for nothing usable. The first two tests cover
 * the lower-level matching and splitting by which words are found.
 */
#include <gtest/gtest.h>

#include "assistant/LocalWords.h"

namespace lumivane::localwords {
namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

TEST(LocalWordsTest, WordPiecesAndSubstrings) {
    // Matching is by substring, not by whole word, so "fast" is found in "breakfast".
    EXPECT_TRUE(anyContained({QLatin1StringView("fast")}, u"breakfast"));
    EXPECT_FALSE(anyContained({}, u"anything"));
    // Underscores, hyphens and digits belong to a name, while "," and "!" end one. This keeps
    // file-like names such as img_1234 in one piece.
    EXPECT_EQ(nameWords(u"use img_1234, and drone-2!"), (QStringList{"use", "img_1234", "and", "drone-2"}));
    // A run ends at the first character of another kind, so a12b345 gives two digit runs rather
    // than 12345.
    EXPECT_EQ(characterRuns(u"a12b345", Run::digits), (QStringList{"12", "345"}));
    EXPECT_EQ(characterRuns(u"a12bc345", Run::letters), (QStringList{"a", "bc"}));
    // Apostrophes and hyphens stay inside a phrase word, but digits do not, so "3x" leaves just
    // "x".
    EXPECT_EQ(phraseWords(u"the dog's tail, well-known 3x"), (QStringList{"the", "dog's", "tail", "well-known", "x"}));
}

TEST(LocalWordsTest, LowerCasingAndSearchingLongTexts) {
    for (const char* text : {"Plain ASCII Text", "already lower “quoted”", "ÉTÉ à Paris",
                             "İstanbul ΣΟΣ", "emoji 😀 A", ""})
        EXPECT_EQ(lowered(q(text)), q(text).toLower()) << text;

    // Requests of any length, the phrase anywhere, after any characters.
    const QString filler = QString::fromUtf8("été “beach” ").repeated(20);
    // The filler is 12 characters repeated 20 times, so "montage" starts at index 249 of 256 and
    // ends exactly with the text.
    const QString longText = filler + "the end: montage";
    EXPECT_TRUE(anyContained({QLatin1StringView("montage")}, longText));
    EXPECT_TRUE(anyContained({QLatin1StringView("e")}, longText));
    EXPECT_TRUE(anyContained({QLatin1StringView("th")}, longText));
    // "montages" agrees with the text up to its last character and then needs one more, so a
    // search must not count a match cut off by the end.
    EXPECT_FALSE(anyContained({QLatin1StringView("montages"), QLatin1StringView("zz")}, longText));
    // The phrase starts at index 70000, more than a 16-bit position can hold.
    const QString huge = QString("a").repeated(70000) + "montage";
    EXPECT_TRUE(anyContained({QLatin1StringView("montage")}, huge));
    EXPECT_FALSE(anyContained({QLatin1StringView("montage")}, filler));
    // The same text again after another one.
    EXPECT_TRUE(anyContained({QLatin1StringView("montage")}, longText));
}

TEST(LocalWordsTest, TitlesAndQuotes) {
    struct Case {
        const char* request;
        // Empty text and std::nullopt differ here: the first is a title asked for without wording,
        // the second is no title wanted.
        std::optional<QString> title;
    };
    // One character over the accepted length; substr(1) below gives the 120 that still fit.
    const std::string longQuote(121, 'a');
    const Case cases[] = {
        {R"(call it "Summer 2024")", q("Summer 2024")},
        {"add a title", q("")},
        {R"(caption it "Hello")", q("Hello")},
        {R"(no title please "X")", std::nullopt},
        {"I'd like a title", q("")},
        {"make it fast", std::nullopt},
        {R"(add a title "  spaced	")", q("spaced")},
        {"add a title \u201CCurly\u201D", q("Curly")},
        {"add a title 'Single one', please", q("Single one")},
        {"add a title \u2018Tipped\u2019!", q("Tipped")},
        // An empty straight quote lets the next form try.
        {R"(title "" and 'Next')", q("Next")},
    };
    for (const Case& c : cases) EXPECT_EQ(requestedTitle(q(c.request)), c.title) << c.request;

    // A quote that is too long is refused as a whole, not shortened.
    EXPECT_EQ(quotedText(QString::fromStdString("title \"" + longQuote + "\"")), std::nullopt);
    EXPECT_EQ(quotedText(QString::fromStdString("title \"" + longQuote.substr(1) + "\"")),
              QString::fromStdString(longQuote.substr(1)));
    EXPECT_EQ(quotedText(q("I'd like a title")), std::nullopt);
    // 120 characters a person sees, each of two code points, still fit.
    QString accents;
    // Each round adds two UTF-16 units, so the quote is 240 units long but counts as 120.
    for (int i = 0; i < 120; ++i) accents += QString::fromUtf8("e\u0301");
    EXPECT_EQ(quotedText("\"" + accents + "\""), accents);
    // A single-quoted text does not run over a line break.
    EXPECT_EQ(quotedText(q("it's 'two\nlines' here")), std::nullopt);

    // The words around the quote the title reader takes: the empty quote that let the next form try stays.
    EXPECT_EQ(withoutQuotedText(q(R"(a title "Build Day" and captions)")), q("a title   and captions"));
    EXPECT_EQ(withoutQuotedText(q(R"(title "" and 'Next')")), q(R"(title "" and  )"));
    EXPECT_EQ(withoutQuotedText(q("no quote")), q("no quote"));
}

TEST(LocalWordsTest, Speeds) {
    struct Case {
        const char* request;
        std::optional<double> speed;
    };
    // Results are held between 0.05 and 100: 0.01x gives 0.05 and 100000x gives 100. A percentage
    // needs a speed word near it, so "play it at 200%" gives nothing, and "faster" alone names no
    // factor although "slow motion" means 0.5.
    const Case cases[] = {
        {"speed it up to 200%", 2.0},
        {"speed 0.01x", 0.05},
        {"make it 3 times faster", 3.0},
        {"slow motion please", 0.5},
        {"play it at 200%", std::nullopt},
        {"speed it up to 150 %", 1.5},
        {"playback at 1.5x", 1.5},
        {"faster, 100000x", 100.0},
        {"twice as fast", 2.0},
        {"make it faster", std::nullopt},
        {"real time", 1.0},
    };
    for (const Case& c : cases) EXPECT_EQ(requestedSpeed(q(c.request)), c.speed) << c.request;
}

TEST(LocalWordsTest, ShotCounts) {
    struct Case {
        const char* request;
        std::optional<int> shots;
    };
    // Counts out of range are refused instead of clamped: 200 passes, 1 and 250 do not, and a
    // number too large for an int gives nothing. Other words may stand between the number and the
    // noun, as in "10+ quick cuts", but "tenfold" is not read as ten.
    const Case cases[] = {
        {"use eight clips", 8},     {"1 clips", std::nullopt},       {"250 clips", std::nullopt},
        {"10+ quick cuts", 10},     {"Twenty Shots please", 20},     {"tenfold clips", std::nullopt},
        {"200 videos", 200},        {"99999999999999 clips", std::nullopt}, {"three different scenes", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(requestedShotCount(q(c.request)), c.shots) << c.request;
}

TEST(LocalWordsTest, Flags) {
    struct Case {
        const char* request;
        // All the flag readers share this signature, so a row can name the one it tests.
        bool (*reader)(const QString&);
        bool yes;
    };
    // Near misses matter most here: "ball clips" contains "all clips" and "creates" contains
    // "create", yet neither counts. "normalize it" fails because nothing in it names the sound.
    const Case cases[] = {
        {"Is this any good", asksQuestion, true},
        {"should I add music", asksQuestion, true},
        {"add music", asksQuestion, false},
        {"normalize the volume", asksToLevelAudio, true},
        {"normalize it", asksToLevelAudio, false},
        {"every single shot", asksForEveryClip, true},
        {"all of my videos", asksForEveryClip, true},
        {"all videos", asksForEveryClip, true},
        {"each video", asksForEveryClip, true},
        {"every clippy thing", asksForEveryClip, false},
        {"ball clips", asksForEveryClip, false},
        {"add a whoosh", asksForSoundEffects, true},
        {"add sound", asksForSoundEffects, false},
        {"tighten it up", asksToImprove, true},
        {"make it vertical", asksToImprove, false},
        {"start over with a montage", wantsWholeLibrary, true},
        {"creates", wantsWholeLibrary, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.reader(q(c.request)), c.yes) << c.request;
}

}  // namespace
}  // namespace lumivane::localwords
