/*
 * Turns a typed request into flags and values by phrase search, a few regular expressions and a
 * quote finder. Phrase readers lower-case the request and pass it to anyContained with a fixed
 * list. The quote readers share firstQuote, so the text taken as a title and the text cut out of
 * the request are the same quote. The number readers find digits by pattern, then parse and bound
 * them. The one thing that changes between calls is a per-thread index of the last long text
 * searched, which affects speed and not answers, so readers may be called in any order.
 */
#include "assistant/LocalWords.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <charconv>

#include "analysis/TextUnits.h"
#include "model/NumberText.h"

namespace lumivane::localwords {

namespace {

using L = QLatin1StringView;

// Unicode properties widen \d, \s and \b beyond ASCII, so a pattern can match digits of other
// scripts that digitsAndPoints then drops; a reader has to cope with an empty number.
QRegularExpression pattern(const char* text) {
    QRegularExpression compiled(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
    compiled.optimize();
    return compiled;
}

std::size_t charactersIn(QStringView text) { return characterCount(text.toUtf8().toStdString()); }

// "\s" and "." of the patterns people write: white space, and anything but a line end.
bool isSpace(QChar c) { return c.isSpace(); }
bool endsLine(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\u0085' || c == u'\u2028' || c == u'\u2029' || c == u'\v' ||
           c == u'\f';
}
bool spaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmedOfSpaces(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && spaceOrTab(text[first])) ++first;
    while (last > first && spaceOrTab(text[last - 1])) --last;
    return text.mid(first, last - first).toString();
}

constexpr int longestQuote = 120;

// A quote found in a request: where it stands (its quote marks included) and the text between them.
struct Quote {
    qsizetype from = 0;
    qsizetype to = 0;  // one past the closing mark
    QString inside;
};

// The text between `open` and the next `close` after it, for the first `open` whose text there has 1 to
// 120 characters: what a search for open([^close]{1,120})close finds.
std::optional<Quote> pairedQuote(const QString& text, QChar open, QChar close) {
    // With the same mark on both sides, a closing mark can serve as the next opening one. In ""Day
    // one" the pair at 0 and 1 is empty, so the search moves on to 1 and returns from 1 to 10 with
    // Day one inside.
    qsizetype from = text.indexOf(open);
    while (from >= 0) {
        const qsizetype end = text.indexOf(close, from + 1);
        // No closing mark after this opening one means none after a later one either, so the
        // search can stop here.
        if (end < 0) return std::nullopt;
        const QStringView inside = QStringView(text).mid(from + 1, end - from - 1);
        const std::size_t count = inside.isEmpty() ? 0 : charactersIn(inside);
        if (count >= 1 && count <= longestQuote) return Quote{from, end + 1, inside.toString()};
        from = text.indexOf(open, from + 1);
    }
    return std::nullopt;
}

// A quote opening at the start or after white space and closing at the first matching quote of the same
// line that stands before the end, white space or . , ! ? ; : with 1 to 120 characters between.
std::optional<Quote> spacedQuote(const QString& text, QChar open, QChar close) {
    const auto closesHere = [&](qsizetype at) {
        if (text[at] != close) return false;
        if (at + 1 == text.size()) return true;
        const QChar next = text[at + 1];
        return isSpace(next) || QStringView(u".,!?;:").contains(next);
    };
    for (qsizetype from = text.indexOf(open); from >= 0; from = text.indexOf(open, from + 1)) {
        // Keeps the apostrophe of a word such as "it's" from opening a quote.
        if (from > 0 && !isSpace(text[from - 1])) continue;
        // Starting two past the opening mark guarantees at least one character inside. The test on
        // the character before `at` ends the scan once the quote would run over a line end.
        for (qsizetype at = from + 2; at < text.size() && !endsLine(text[at - 1]); ++at) {
            const QStringView inside = QStringView(text).mid(from + 1, at - from - 1);
            // The text inside only grows with `at`, so once it is too long no later closing mark
            // can help this opening one.
            if (charactersIn(inside) > longestQuote) break;
            // An apostrophe followed by a letter does not close: in 'Don't stop' the one before t
            // is passed over and the last one ends the quote.
            if (closesHere(at)) return Quote{from, at + 1, inside.toString()};
        }
    }
    return std::nullopt;
}

// The quote the readers take: each form in turn, a quote that trims to nothing letting the next form try.
std::optional<Quote> firstQuote(const QString& request) {
    // The order of the forms decides, not the place in the request: a straight double quote wins
    // over a single quote that stands before it.
    const std::optional<Quote> found[] = {
        pairedQuote(request, u'"', u'"'), pairedQuote(request, u'\u201C', u'\u201D'),
        spacedQuote(request, u'\'', u'\''), spacedQuote(request, u'\u2018', u'\u2019')};
    for (const std::optional<Quote>& quote : found) {
        if (!quote) continue;
        QString text = trimmedOfSpaces(quote->inside);
        // Only the text is trimmed; from and to still span the marks and the spaces inside them,
        // so cutting that range removes the whole quote.
        if (!text.isEmpty()) return Quote{quote->from, quote->to, std::move(text)};
    }
    return std::nullopt;
}

// The leading digits and points of a text, or all of its digits and points, read as a number.
QString digitsAndPoints(QStringView text, bool leadingOnly) {
    // Only ASCII digits and points are kept. With leadingOnly, "2.5 x" stops at the space and
    // gives "2.5"; without it, "150 %" gives "150" by skipping the rest.
    QString kept;
    for (QChar c : text) {
        if ((c >= u'0' && c <= u'9') || c == u'.') kept += c;
        else if (leadingOnly) break;
    }
    return kept;
}

std::optional<double> readNumber(const QString& text) { return numberFromText(text.toStdString()); }

// Cuts out the longest runs of characters that `keeps` accepts. It sees one UTF-16 unit at a time,
// so a letter stored as a surrogate pair counts as a separator for the letter tests used here.
template <class Keeps>
QStringList piecesBetween(QStringView text, Keeps keeps) {
    QStringList pieces;
    qsizetype start = -1;
    // The loop goes one step past the last character, where `kept` is false, so that a run
    // reaching the end of the text is closed and stored too.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        const bool kept = at < text.size() && keeps(text[at]);
        if (kept && start < 0) start = at;
        if (!kept && start >= 0) {
            pieces.push_back(text.mid(start, at - start).toString());
            start = -1;
        }
    }
    return pieces;
}

}  // namespace

QString lowered(const QString& text) {
    // True for a unit that lower-casing leaves alone. Surrogates are refused because half a pair
    // does not tell whether the character has case, which sends such texts to the full toLower.
    const auto plainAt = [&](qsizetype i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) return !(unit >= u'A' && unit <= u'Z');
        return !QChar::isSurrogate(unit) && QChar::toLower(char32_t(unit)) == unit;
    };
    qsizetype first = 0;
    while (first < text.size() && plainAt(first)) ++first;
    // Nothing to change, so the same string is handed back, sharing its data instead of copying
    // it.
    if (first == text.size()) return text;
    QString lower = text;
    // ASCII capitals are changed in place. At the first other unit that may have case the partial
    // result is dropped and the original goes through toLower, since the full rules can change the
    // length of the text, which a unit-by-unit change cannot.
    for (qsizetype i = first; i < lower.size(); ++i) {
        const char16_t unit = lower[i].unicode();
        if (unit >= u'A' && unit <= u'Z') lower[i] = QChar(static_cast<char16_t>(unit + (u'a' - u'A')));
        else if (unit >= 0x80 && !plainAt(i)) return text.toLower();  // letters with case: the full rules
    }
    return lower;
}

namespace {

// A text's UTF-8 bytes with the places of its pairs of bytes grouped by a 10-bit key of the pair: a
// phrase is compared only where its own first two bytes may stand. Made in two passes over the text.
struct SearchedText {
    static constexpr std::size_t buckets = 1024;
    QString text;
    QByteArray bytes;
    std::vector<std::uint16_t> starts = std::vector<std::uint16_t>(buckets + 1);
    std::vector<std::uint16_t> places;

    // Joins the low five bits of both bytes: "ti" gives 20 * 32 + 9 = 649. Different pairs can
    // share a key, "TI" and "ti" for one, so a matching key is only a hint and contains still
    // compares the bytes.
    static std::size_t key(char a, char b) {
        return (static_cast<std::size_t>(static_cast<unsigned char>(a)) & 0x1F) << 5 |
               (static_cast<unsigned char>(b) & 0x1F);
    }

    void index(QStringView of) {
        text = of.toString();
        bytes = of.toUtf8();
        const std::size_t size = static_cast<std::size_t>(bytes.size());
        std::fill(starts.begin(), starts.end(), 0);
        places.assign(size < 2 ? 0 : size - 1, 0);
        if (size < 2) return;
        // Counts are stored one slot above their key so that the running sum below turns them into
        // bucket starts. For "abab" the keys are 34 (ab, twice) and 65 (ba): starts[34] is 0,
        // starts[35] is 2 and starts[66] is 3, so ab owns places 0 and 1 and ba owns place 2.
        for (std::size_t at = 0; at + 1 < size; ++at) ++starts[key(bytes[at], bytes[at + 1]) + 1];
        for (std::size_t k = 1; k <= buckets; ++k) starts[k] += starts[k - 1];
        // A copy serves as the write cursors, because starts must keep the bucket bounds that
        // contains reads.
        std::vector<std::uint16_t> next(starts.begin(), starts.end() - 1);
        for (std::size_t at = 0; at + 1 < size; ++at)
            places[next[key(bytes[at], bytes[at + 1])]++] = static_cast<std::uint16_t>(at);
    }

    bool contains(QLatin1StringView word) const {
        const auto length = static_cast<std::size_t>(word.size());
        const auto size = static_cast<std::size_t>(bytes.size());
        // A phrase of fewer than two bytes has no pair to look up, so it is searched for directly.
        if (length < 2) return std::string_view(bytes.constData(), size).find(std::string_view(word.data(), length)) != std::string_view::npos;
        const std::size_t k = key(word.data()[0], word.data()[1]);
        for (std::size_t i = starts[k]; i < starts[k + 1]; ++i) {
            const std::size_t at = places[i];
            // The length test comes first so that a phrase beginning near the end of the text is
            // not compared past its last byte.
            if (at + length <= size && std::memcmp(bytes.constData() + at, word.data(), length) == 0) return true;
        }
        return false;
    }
};

// Texts up to this many characters are searched as they come; longer ones (a request) are indexed once.
constexpr qsizetype shortText = 64;
// Indexes hold places as 16-bit numbers.
constexpr qsizetype longestIndexed = 0x7FFF;

}  // namespace

// The comparison is exact, so callers pass text that is already lower-cased when their phrases
// are. An empty list gives false.
bool anyContained(std::span<const QLatin1StringView> words, QStringView text) {
    // The phrases are plain ASCII, and an ASCII byte of UTF-8 is always that ASCII character, so a search
    // of the UTF-8 bytes finds what a search of the text would. The readers of one request ask about the
    // same text one after another: it is indexed once.
    if (text.size() <= shortText || text.size() > longestIndexed) {
        const QByteArray bytes = text.toUtf8();
        const std::string_view haystack(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return std::any_of(words.begin(), words.end(), [&](QLatin1StringView word) {
            return haystack.find(std::string_view(word.data(), static_cast<std::size_t>(word.size()))) !=
                   std::string_view::npos;
        });
    }
    // One index per thread needs no lock. It keeps its own copy of the text, so the test below
    // compares contents and stays valid after the caller's string is gone. Readers that lower-case
    // the same request separately still share the index.
    thread_local SearchedText searched;
    if (text != searched.text) searched.index(text);
    return std::any_of(words.begin(), words.end(), [&](QLatin1StringView word) { return searched.contains(word); });
}

bool anyContained(std::initializer_list<QLatin1StringView> words, QStringView text) {
    return anyContained(std::span<const QLatin1StringView>(words.begin(), words.size()), text);
}

// isLetterOrNumber accepts number characters beyond decimal digits, whereas the digit runs of
// characterRuns take decimal digits only.
QStringList nameWords(QStringView text) {
    return piecesBetween(text, [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-'; });
}

QStringList characterRuns(QStringView text, Run run) {
    if (run == Run::letters) return piecesBetween(text, [](QChar c) { return c.isLetter(); });
    return piecesBetween(text, [](QChar c) { return c.isDigit(); });
}

QStringList phraseWords(QStringView text) {
    return piecesBetween(text, [](QChar c) { return c.isLetter() || c == u'-' || c == u'\''; });
}

std::optional<QString> quotedText(const QString& request) {
    std::optional<Quote> quote = firstQuote(request);
    if (!quote) return std::nullopt;
    return std::move(quote->inside);
}

QString withoutQuotedText(const QString& request) {
    const std::optional<Quote> quote = firstQuote(request);
    if (!quote) return request;
    // The space keeps the words on both sides apart: title"Day one"now becomes "title now" rather
    // than "titlenow".
    return request.left(quote->from) + QLatin1Char(' ') + request.mid(quote->to);
}

bool namesTitle(const QString& request) {
    return anyContained({L("title"), L("heading"), L("text on"), L("words on"), L("add text"), L("put text"),
                         L("some text"), L("call it"), L("name it"), L("text saying"), L("text that says")},
                        lowered(request));
}

// A quote alone is not a title request; it needs "caption" or one of the namesTitle phrases beside
// it. So caption "Day one" gives Day one, "add a title" gives an empty string, and "add a caption"
// without a quote gives none. The quote is read from the request as typed, which keeps its
// capitals.
std::optional<QString> requestedTitle(const QString& request) {
    const QString lower = lowered(request);
    const std::optional<QString> quote = quotedText(request);
    const bool asked = (quote && anyContained({L("caption")}, lower)) || namesTitle(request);
    // A refusal such as "without a title" itself contains "title" and so counts as asked; this
    // test has to come before the result is built.
    if (anyContained({L("no title"), L("without a title"), L("without title"), L("no text"), L("without text"),
                      L("remove the title"), L("take out the title")},
                     lower))
        return std::nullopt;
    if (!asked) return std::nullopt;
    return quote.value_or(QString(""));
}

bool wantsWholeLibrary(const QString& request) {
    return anyContained({L("most of the clips"), L("most clips"), L("all the clips"), L("all clips"),
                         L("all of the clips"), L("all my clips"), L("every clip"), L("more clips"), L("more shots"),
                         L("other clips"), L("other shots"), L("the rest of the clips"), L("whole library"),
                         L("all my media"), L("media folder"), L("all the media"), L("all of my"), L("from scratch"),
                         L("start over"), L("make a new"), L("create a new"), L("new video"), L("new cut"),
                         L("new edit"), L("create "), L("montage")},
                        lowered(request));
}

bool hasSpeedWord(const QString& request) {
    return anyContained({L("speed"), L("faster"), L("slower"), L("fast"), L("slow"), L("sped"), L("timelapse"),
                         L("time lapse"), L("playback")},
                        lowered(request));
}

// Tries fixed phrases, then a percentage, then a factor, and the first that yields a number wins:
// "slow motion at 30%" gives 0.5, and "2x speed, 150%" gives 1.5.
std::optional<double> requestedSpeed(const QString& request) {
    const QString lower = lowered(request);
    const bool speedWord = hasSpeedWord(lower);
    static const std::pair<L, double> fixed[] = {
        {L("slow motion"), 0.5},  {L("slow-mo"), 0.5},   {L("slowmo"), 0.5},       {L("double speed"), 2},
        {L("twice as fast"), 2},  {L("half speed"), 0.5}, {L("half as fast"), 0.5}, {L("normal speed"), 1},
        {L("real time"), 1},      {L("realtime"), 1}};
    for (const auto& [phrase, factor] : fixed)
        if (anyContained({phrase}, lower)) return factor;
    // This stands after the fixed phrases because some of them, such as "real time", hold no speed
    // word yet still count.
    if (!speedWord) return std::nullopt;

    static const QRegularExpression percentage = pattern(R"((\d+(\.\d+)?)\s*%)");
    // "speed 200 %" gives 200 / 100 = 2, while "1% speed" gives 0.01 and is raised to 0.05.
    if (const auto found = percentage.match(lower); found.hasMatch())
        if (const auto value = readNumber(digitsAndPoints(found.capturedView(0), false)))
            return std::clamp(*value / 100, 0.05, 100.0);
    // The closing \b makes the x or "times" end a word, so "2xl" is not a factor.
    static const QRegularExpression factor = pattern(R"((\d+(\.\d+)?)\s*(x|times)\b)");
    if (const auto found = factor.match(lower); found.hasMatch())
        if (const auto value = readNumber(digitsAndPoints(found.capturedView(0), true)))
            return std::clamp(*value, 0.05, 100.0);
    return std::nullopt;
}

namespace {

// "all of my videos", "each of the shots"; "every clip", "each single shot".
const QRegularExpression& allThePhrase() {
    static const QRegularExpression all =
        pattern(R"(\b(all|every one of|each of)\s+(of\s+)?(the\s+|my\s+|our\s+)?(clips|videos|shots|footage|media|files))");
    return all;
}
const QRegularExpression& everyPhrase() {
    // Takes the singular noun and needs a word end after it, so "every clip" matches but "every
    // clipping" does not.
    static const QRegularExpression every = pattern(R"(\b(every|each)\s+(single\s+)?(clip|video|shot|file)\b)");
    return every;
}

}  // namespace

bool asksForEveryClip(const QString& request) {
    const QString lower = lowered(request);
    return allThePhrase().match(lower).hasMatch() || everyPhrase().match(lower).hasMatch();
}

QString withoutEveryClipPhrases(const QString& request) {
    QString lower = lowered(request);
    // Uses the same two patterns as asksForEveryClip, so what that reader finds is what disappears
    // here. A new phrasing added to either pattern reaches both.
    lower.replace(allThePhrase(), QStringLiteral(" "));
    lower.replace(everyPhrase(), QStringLiteral(" "));
    return lower;
}

std::optional<int> requestedShotCount(const QString& request) {
    // Number words become digits, each as a whole word; one pass finds them all.
    static const QRegularExpression numberWord = pattern(
        R"(\b(two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|fifteen|twenty|thirty)\b)");
    static const std::pair<L, L> digits[] = {
        {L("two"), L("2")},     {L("three"), L("3")},   {L("four"), L("4")},     {L("five"), L("5")},
        {L("six"), L("6")},     {L("seven"), L("7")},   {L("eight"), L("8")},    {L("nine"), L("9")},
        {L("ten"), L("10")},    {L("eleven"), L("11")}, {L("twelve"), L("12")},  {L("fifteen"), L("15")},
        {L("twenty"), L("20")}, {L("thirty"), L("30")}};
    const QString lower = lowered(request);
    QString text;
    qsizetype copied = 0;
    // Copies the stretch before each number word, then its digits; `copied` marks how far the
    // request has been taken over. In "use eight clips" the word spans 4 to 9, so "use " and "8"
    // are added, and the tail after the loop completes "use 8 clips".
    for (auto it = numberWord.globalMatch(lower); it.hasNext();) {
        const QRegularExpressionMatch word = it.next();
        text += QStringView(lower).mid(copied, word.capturedStart(0) - copied);
        for (const auto& [name, value] : digits)
            if (word.capturedView(0) == name) text += value;
        copied = word.capturedEnd(0);
    }
    text += QStringView(lower).mid(copied);

    static const QRegularExpression count =
        pattern(R"((\d+)\s*(\+\s*)?(different |unique |separate |short |quick |fast )?(clips|shots|cuts|scenes|videos))");
    // Only the first match is judged; if its number is out of range, a later count in the request
    // is not tried.
    const auto found = count.match(text);
    if (!found.hasMatch()) return std::nullopt;
    const std::string leading = digitsAndPoints(found.capturedView(1), true).toStdString();
    int n = 0;
    const auto [end, error] = std::from_chars(leading.data(), leading.data() + leading.size(), n);
    // Digits of another script leave `leading` empty, and a number too large for an int makes
    // from_chars report an error; both mean no count.
    if (leading.empty() || error != std::errc() || end != leading.data() + leading.size()) return std::nullopt;
    if (n < 2 || n > 200) return std::nullopt;
    return n;
}

bool asksToImprove(const QString& request) {
    return anyContained({L("improve"), L("better"), L("tighten"), L("tidy"), L("clean"), L("polish"), L("fix"),
                         L("best"), L("nicer"), L("good"), L("shorter"), L("trim"), L("cut it down"),
                         L("make it work"), L("edit it"), L("magic"), L("beat"), L("rhythm"), L("recut"),
                         L("re-cut"), L("re-edit")},
                        lowered(request));
}

// A question mark anywhere is enough, whatever the rest of the request says.
bool asksQuestion(const QString& request) {
    return anyContained({L("?"), L("do you think"), L("should i"), L("should we"), L("would it"), L("if so"),
                         L("if you think"), L("worth"), L("any good"), L("makes sense"), L("if it fits"),
                         L("where it fits"), L("if needed"), L("only if")},
                        lowered(request));
}

bool asksForSoundEffects(const QString& request) {
    return anyContained({L("sfx"), L("sound effect"), L("sound fx"), L("soundfx"), L("fx sound"), L("whoosh"),
                         L("swoosh"), L("foley"), L("sound design")},
                        lowered(request));
}

// Both lists must hit, since words like "match" are too general alone: "match the titles" is
// refused for want of an audio word. One phrase may satisfy both, as "same volume" does. Cut-off
// stems such as "equaliz" cover equalize, equalizer and equalizing.
bool asksToLevelAudio(const QString& request) {
    const QString lower = lowered(request);
    return anyContained({L("equaliz"), L("equalis"), L("normaliz"), L("normalis"), L("even out"), L("same level"),
                         L("same volume"), L("same loudness"), L("same output"), L("consistent"), L("match"),
                         L("balance"), L("level out"), L("level the"), L("levels the same"), L("too quiet and")},
                        lower) &&
           anyContained({L("audio"), L("sound"), L("volume"), L("loud"), L("level"), L("clip"), L("voice"),
                         L("music"), L("db")},
                        lower);
}

}  // namespace lumivane::localwords
