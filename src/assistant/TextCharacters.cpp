/*
 * Counts and cuts UTF-16 text at grapheme boundaries, so that no cut splits a character a person
 * sees. Counting and cutting take a short path when isSimple finds one unit per character, and
 * walk a QTextBoundaryFinder otherwise. The views returned point into the caller's text, which
 * must outlive them.
 */
#include "assistant/TextCharacters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace lumivane::textcharacters {

namespace {

// Below U+0300 (where the combining marks begin) every unit is a character of its own, but for "\r\n";
// such text needs no boundary search.
bool isSimple(QStringView text) {
    // Any "\r" sends the text to the boundary search, even one without "\n" after it.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x300 && c != u'\r'; });
}

}  // namespace

std::size_t count(QStringView text) {
    if (isSimple(text)) return static_cast<std::size_t>(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    std::size_t n = 0;
    while (finder.toNextBoundary() != -1) ++n;
    return n;
}

QStringView first(QStringView text, std::size_t n) {
    if (isSimple(text)) return text.first(std::min(text.size(), static_cast<qsizetype>(n)));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    // For "e" + U+0301 + "x" and n = 1 the first boundary is 2, so both units of the accented
    // letter stay.
    for (std::size_t i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1) break;
        end = next;
    }
    return text.first(end);
}

QStringView last(QStringView text, std::size_t n) {
    if (isSimple(text)) return text.last(std::min(text.size(), static_cast<qsizetype>(n)));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    // A new finder stands at the beginning; walking back needs it at the end first.
    finder.toEnd();
    qsizetype begin = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const qsizetype previous = finder.toPreviousBoundary();
        if (previous == -1) break;
        begin = previous;
    }
    return text.sliced(begin);
}

QStringView trimSpacesAndTabs(QStringView text) {
    // A tab is a control character, not a space separator, so it is tested by itself.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.sliced(begin, end - begin);
}

bool isAlphanumeric(QChar c) { return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark()); }

}  // namespace lumivane::textcharacters
