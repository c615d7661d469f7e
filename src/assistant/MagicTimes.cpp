/*
 * Reads the times written in a request and pairs them into ranges. The finder runs its patterns
 * one after another over the whole text, keeps a match only where it overlaps none kept before,
 * and sorts the result by position. The range search and the highlighting both walk neighbouring
 * entries of that sorted list and ask the same two helpers whether a connector joins a pair and
 * whether a range word leads it.
 */
#include "assistant/MagicTimes.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

#include "assistant/TextCharacters.h"
#include "model/NumberText.h"

namespace lumivane {

namespace {

// One way to write a time. `value` reads its numbers by index without checking, so `groups` must
// equal the count of numbers the formula uses.
struct Pattern {
    QRegularExpression expression;
    bool unitOnly = false;
    // The value from the numbers of the groups, in group order, and the frame rate.
    double (*value)(const std::vector<double>&, double);
    std::size_t groups = 0;
};

// The order matters: in "00:00:05;15" the second pattern could read "00:00:05" by itself, and the
// timecode pattern prevents that by taking the text first. The lookbehind keeps a match from
// starting in the middle of a longer number or time, and the final word boundary keeps "5 songs"
// from reading as 5 seconds. Fields are not capped at 59, so "0:90" is 90 seconds.
const std::array<Pattern, 4>& patterns() {
    static const std::array<Pattern, 4> list = [] {
        const auto compile = [](const char* pattern) {
            return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
        };
        return std::array<Pattern, 4>{
            Pattern{compile(R"((?<![\d:.])(\d{1,2}):(\d{2}):(\d{2})[;:](\d{2})(?![\d:]))"), false,
                    [](const std::vector<double>& n, double rate) {
                        // At a rate of 30, "00:00:05:15" gives 5 + 15 / 30 = 5.5. The floor of 1
                        // also rules out a division by zero.
                        return n[0] * 3600 + n[1] * 60 + n[2] + n[3] / (rate > 1 ? rate : 1);
                    },
                    4},
            Pattern{compile(R"((?<![\d:.])(\d{1,2}):(\d{2}):(\d{2}(?:\.\d+)?)(?![\d:]))"), false,
                    [](const std::vector<double>& n, double) { return n[0] * 3600 + n[1] * 60 + n[2]; }, 3},
            Pattern{compile(R"((?<![\d:.])(\d{1,3}):(\d{2}(?:\.\d+)?)(?![\d:]))"), false,
                    [](const std::vector<double>& n, double) { return n[0] * 60 + n[1]; }, 2},
            Pattern{compile(R"((?<![\d:.])(\d+(?:\.\d+)?)\s*(?:s|secs?|seconds?)\b)"), true,
                    [](const std::vector<double>& n, double) { return n[0]; }, 1},
        };
    }();
    return list;
}

// A gap that joins two times into a range, once lower-cased and trimmed of spaces and tabs.
bool isConnector(QStringView gap) {
    static const std::array<QStringView, 8> words{u"and", u"to", u"-", u"\u2013", u"\u2014", u"through", u"until", u"till"};
    const QString word = textcharacters::trimSpacesAndTabs(gap).toString().toLower();
    return std::find(words.begin(), words.end(), QStringView(word)) != words.end();
}

// The length of "between " or "from " when the up to 12 units before the time end with it, else 0.
qsizetype rangeWordBefore(const QString& text, const MagicTimes::Typed& time) {
    // Twelve units are enough for the longer word, "between " with 8. The clamp matters for a time
    // near the start of the text.
    const qsizetype beforeStart = std::max<qsizetype>(0, time.range.location - 12);
    const QString before = text.sliced(beforeStart, time.range.location - beforeStart).toLower();
    if (before.endsWith(u"between ")) return 8;
    if (before.endsWith(u"from ")) return 5;
    return 0;
}

// The whole gap must be the connector: "0:05 to 0:06" joins, "0:05 and then 0:06" does not. The
// position test comes first because slicing needs a length that is not negative.
bool joined(const QString& text, const MagicTimes::Typed& t1, const MagicTimes::Typed& t2) {
    return t2.range.location >= t1.range.end() &&
           isConnector(QStringView(text).sliced(t1.range.end(), t2.range.location - t1.range.end()));
}

}  // namespace

std::vector<MagicTimes::Typed> MagicTimes::find(const QString& text, double frameRate) {
    std::vector<Typed> accepted;
    if (text.isEmpty()) return accepted;
    for (const Pattern& pattern : patterns()) {
        if (!pattern.expression.isValid()) continue;
        auto matches = pattern.expression.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const Utf16Range range{match.capturedStart(0), match.capturedLength(0)};
            if (std::any_of(accepted.begin(), accepted.end(), [&](const Typed& t) { return t.range.intersects(range); }))
                continue;
            std::vector<double> numbers;
            for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
                if (match.capturedStart(group) < 0) continue;
                const QString written = match.captured(group);
                if (written.isEmpty() || written.front().isSpace()) continue;
                if (const auto n = numberFromText(written.toStdString())) numbers.push_back(*n);
            }
            // This also protects `value` from reading past the end of the list.
            if (numbers.size() != pattern.groups) continue;  // a number the formula needs is unreadable
            accepted.push_back({range, match.captured(0), pattern.value(numbers, frameRate), pattern.unitOnly});
        }
    }
    // Matches arrive grouped by pattern: "from 5s to 0:08" yields 0:08 before 5s. Callers compare
    // neighbours, so text order is needed.
    std::sort(accepted.begin(), accepted.end(),
              [](const Typed& a, const Typed& b) { return a.range.location < b.range.location; });
    return accepted;
}

std::optional<MagicTimes::Range> MagicTimes::typedRange(const QString& text, double frameRate) {
    const std::vector<Typed> times = find(text, frameRate);
    for (std::size_t i = 0; i + 1 < times.size(); ++i) {
        const Typed& t1 = times[i];
        const Typed& t2 = times[i + 1];
        if (!joined(text, t1, t2)) continue;
        if (const qsizetype wordLength = rangeWordBefore(text, t1); wordLength > 0) {
            if (t2.seconds > t1.seconds) {
                // The text of the range includes the leading word: "from 5s to 6s" is returned
                // whole, with 5 and 6 as its ends.
                const qsizetype from = t1.range.location - wordLength;
                return Range{t1.seconds, t2.seconds, text.sliced(from, t2.range.end() - from)};
            }
            continue;
        }
        // Without a leading word, numbers of seconds may be separate lengths, so "2s to 3s" is no
        // range.
        if (t1.unitOnly || t2.unitOnly) continue;
        if (t2.seconds > t1.seconds)
            return Range{t1.seconds, t2.seconds, text.sliced(t1.range.location, t2.range.end() - t1.range.location)};
    }
    return std::nullopt;
}

std::vector<Utf16Range> MagicTimes::highlightRanges(const QString& text) {
    // The rate affects only the computed seconds, which are not read here, so its value does not
    // change the ranges.
    const std::vector<Typed> times = find(text, 30);
    std::vector<Utf16Range> out;
    for (const Typed& t : times)
        if (!t.unitOnly) out.push_back(t.range);
    for (std::size_t i = 0; i + 1 < times.size(); ++i) {
        const Typed& t1 = times[i];
        const Typed& t2 = times[i + 1];
        // The first loop has already added both times of such a pair.
        if (!t1.unitOnly && !t2.unitOnly) continue;
        if (!joined(text, t1, t2) || rangeWordBefore(text, t1) == 0) continue;
        out.push_back(t1.range);
        out.push_back(t2.range);
    }
    return out;
}

}  // namespace lumivane
