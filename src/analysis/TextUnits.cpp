#include "analysis/TextUnits.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace lumivane {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One code point decoded from UTF-8 at `at`, which moves past it. A byte that does not start a valid
// sequence stands for itself (as a code point that is neither space nor letter) and is passed alone.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        value = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        value = lead & 0x07;
    }
    bool valid = length > 0 && at + static_cast<std::size_t>(length) <= text.size();
    for (int i = 1; valid && i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        valid = (next & 0xc0) == 0x80;
        value = (value << 6) | (next & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (value < smallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))) valid = false;
    if (!valid) {
        ++at;
        return 0xfffd;  // the replacement character: neither space nor letter
    }
    at += static_cast<std::size_t>(length);
    return value;
}

bool isWhitespace(char32_t c) { return QChar::isSpace(c); }

bool isBlankSpace(char32_t c) { return c == U'\t' || QChar::category(c) == QChar::Separator_Space; }

bool isWordCharacter(char32_t c) { return c == U'\'' || QChar::isLetterOrNumber(c); }

}  // namespace

std::size_t characterCount(std::string_view text) {
    if (isAscii(text)) {
        std::size_t count = text.size();
        for (std::size_t i = 1; i < text.size(); ++i)
            if (text[i - 1] == '\r' && text[i] == '\n') --count;
        return count;
    }
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    std::size_t count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

std::size_t characterBoundaryAtOrBefore(std::string_view text, std::size_t at) {
    at = std::min(at, text.size());
    if (at == 0 || at == text.size()) return at;
    // Below U+0300 (where the combining marks begin) a code point joins its neighbour only in "\r\n".
    std::size_t before = at - 1;
    while (before > 0 && (static_cast<unsigned char>(text[before]) & 0xc0) == 0x80) --before;
    std::size_t next = at;
    const char32_t last = nextCodePoint(text, before);
    const char32_t first = nextCodePoint(text, next);
    if (last < 0x300 && first < 0x300 && !(last == U'\r' && first == U'\n')) return at;

    // Everything before (pairs of flags are counted from the start of their run) and the next code point.
    QString string;
    qsizetype cut = 0;
    for (std::size_t i = 0; i < next;) {
        if (i <= at) cut = string.size();
        const char32_t c = nextCodePoint(text, i);
        string.append(QChar::fromUcs4(c));
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    finder.setPosition(cut);
    const qsizetype boundary = finder.isAtBoundary() ? cut : std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    // The boundary's UTF-16 position back to its byte offset.
    std::size_t bytes = 0;
    for (qsizetype units = 0; units < boundary;) units += QChar::requiresSurrogates(nextCodePoint(text, bytes)) ? 2 : 1;
    return bytes;
}

std::vector<std::string> splitAtWhitespace(std::string_view text) {
    std::vector<std::string> runs;
    std::size_t runStart = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t here = at;
        if (isWhitespace(nextCodePoint(text, at))) {
            if (here > runStart) runs.emplace_back(text.substr(runStart, here - runStart));
            runStart = at;
        }
    }
    if (text.size() > runStart) runs.emplace_back(text.substr(runStart));
    return runs;
}

bool isBlank(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size())
        if (!isBlankSpace(nextCodePoint(text, at))) return false;
    return true;
}

bool endsSentence(std::string_view text) {
    return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
}

std::vector<std::string> lowercasedWords(std::string_view text) {
    std::vector<std::string> words;
    if (isAscii(text)) {
        std::string word;
        for (char c : text) {
            if (const char lower = asciiSearchByte(c)) {
                word += lower;
            } else if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
        }
        if (!word.empty()) words.push_back(std::move(word));
        return words;
    }

    // A grapheme belongs to a word when its first code point is a letter, a number or "'", so a letter
    // keeps the marks that sit on it.
    const QString lower = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, lower);
    QString word;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; start = end, end = finder.toNextBoundary()) {
        const QStringView grapheme = QStringView(lower).mid(start, end - start);
        char32_t first = grapheme.front().unicode();
        if (grapheme.size() > 1 && grapheme[0].isHighSurrogate() && grapheme[1].isLowSurrogate())
            first = QChar::surrogateToUcs4(grapheme[0], grapheme[1]);
        if (isWordCharacter(first)) {
            word += grapheme;
        } else if (!word.isEmpty()) {
            words.push_back(word.toStdString());
            word.clear();
        }
    }
    if (!word.isEmpty()) words.push_back(word.toStdString());
    return words;
}

}  // namespace lumivane
