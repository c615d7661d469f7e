#include "app/magic/NoteMarkdown.h"

#include <QUrl>

namespace lumivane {

namespace {

bool isPunctuation(QChar c) { return c.isPunct() || c.isSymbol(); }

void appendEscaped(QString& out, QChar c) {
    switch (c.unicode()) {
    case '<': out += QStringLiteral("&lt;"); break;
    case '>': out += QStringLiteral("&gt;"); break;
    case '&': out += QStringLiteral("&amp;"); break;
    case '"': out += QStringLiteral("&quot;"); break;
    default: out += c;
    }
}

QString escaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) appendEscaped(out, c);
    return out;
}

class InlineReader {
public:
    explicit InlineReader(QStringView text) : text_(text) {}

    // The fragment for text_[from, to).
    QString read(qsizetype from, qsizetype to) const {
        QString out;
        out.reserve(to - from + 16);
        qsizetype i = from;
        while (i < to) {
            const QChar c = text_[i];
            if (c == QLatin1Char('\\') && i + 1 < to && isPunctuation(text_[i + 1])) {
                appendEscaped(out, text_[i + 1]);
                i += 2;
            } else if (c == QLatin1Char('`')) {
                const qsizetype close = text_.indexOf(QLatin1Char('`'), i + 1);
                if (close < 0 || close >= to || close == i + 1) {
                    appendEscaped(out, c);
                    ++i;
                    continue;
                }
                out += QStringLiteral("<code style=\"font-family:'DejaVu Sans Mono','Noto Sans Mono',monospace\">") + escaped(text_.sliced(i + 1, close - i - 1)) + QStringLiteral("</code>");
                i = close + 1;
            } else if ((c == QLatin1Char('*') || c == QLatin1Char('_')) && i + 1 < to && text_[i + 1] == c &&
                       opens(i, 2, to)) {
                const qsizetype close = closer(i + 2, to, c, 2);
                if (close < 0) {
                    out += QString(2, c);
                    i += 2;
                    continue;
                }
                out += QStringLiteral("<b>") + read(i + 2, close) + QStringLiteral("</b>");
                i = close + 2;
            } else if ((c == QLatin1Char('*') || c == QLatin1Char('_')) && opens(i, 1, to)) {
                const qsizetype close = closer(i + 1, to, c, 1);
                if (close < 0) {
                    appendEscaped(out, c);
                    ++i;
                    continue;
                }
                out += QStringLiteral("<i>") + read(i + 1, close) + QStringLiteral("</i>");
                i = close + 1;
            } else if (c == QLatin1Char('[')) {
                const qsizetype end = link(i, to, out);
                if (end < 0) {
                    appendEscaped(out, c);
                    ++i;
                    continue;
                }
                i = end;
            } else {
                appendEscaped(out, c);
                ++i;
            }
        }
        return out;
    }

private:
    // A run of `width` delimiters at `at` opens a span: something not blank follows it, and "_" does not
    // stand inside a word.
    bool opens(qsizetype at, int width, qsizetype to) const {
        if (at + width >= to || text_[at + width].isSpace()) return false;
        if (text_[at] == QLatin1Char('_') && at > 0 && text_[at - 1].isLetterOrNumber()) return false;
        return true;
    }

    // Where the span opened before `from` closes: a run of exactly `width` delimiters `mark` after
    // something not blank (for "_" not followed by a letter or digit); -1 when it never does.
    qsizetype closer(qsizetype from, qsizetype to, QChar mark, int width) const {
        for (qsizetype i = from; i + width <= to; ++i) {
            const QChar c = text_[i];
            if (c == QLatin1Char('\\')) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('`')) {
                // A code span inside is passed over whole.
                const qsizetype close = text_.indexOf(QLatin1Char('`'), i + 1);
                if (close > i + 1 && close < to) i = close;
                continue;
            }
            if (c != mark) continue;
            qsizetype run = i;
            while (run < to && text_[run] == mark) ++run;
            const qsizetype length = run - i;
            const bool afterText = i > from && !text_[i - 1].isSpace();
            const bool wordFollows = run < to && text_[run].isLetterOrNumber();
            if (afterText && (length == width || (width == 1 && length == 3) || (width == 2 && length == 3)) &&
                !(mark == QLatin1Char('_') && wordFollows))
                return width == 1 && length == 3 ? run - 1 : i;
            i = run - 1;
        }
        return -1;
    }

    // A link "[words](address)" at `at`: appends it and answers where it ends; -1 when there is none.
    qsizetype link(qsizetype at, qsizetype to, QString& out) const {
        int depth = 0;
        qsizetype close = -1;
        for (qsizetype i = at + 1; i < to; ++i) {
            const QChar c = text_[i];
            if (c == QLatin1Char('\\')) {
                ++i;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']')) {
                if (depth == 0) {
                    close = i;
                    break;
                }
                --depth;
            } else if (c == QLatin1Char('\n') && i + 1 < to && text_[i + 1] == QLatin1Char('\n')) {
                return -1;  // a blank line ends the words
            }
        }
        if (close < 0 || close + 1 >= to || text_[close + 1] != QLatin1Char('(')) return -1;
        const qsizetype addressEnd = text_.indexOf(QLatin1Char(')'), close + 2);
        if (addressEnd < 0 || addressEnd >= to) return -1;
        const QString address = text_.sliced(close + 2, addressEnd - close - 2).trimmed().toString();
        if (address.contains(QLatin1Char(' ')) || address.contains(QLatin1Char('\n'))) return -1;
        const QString words = read(at + 1, close);
        if (isOpenableNoteLink(address)) {
            out += QStringLiteral("<a href=\"") + escaped(QUrl(address).toString(QUrl::FullyEncoded)) +
                   QStringLiteral("\" style=\"color:") + QLatin1String(noteLinkColor) +
                   QStringLiteral("; text-decoration:none\">") + words + QStringLiteral("</a>");
        } else {
            out += words;
        }
        return addressEnd + 1;
    }

    QStringView text_;
};

bool readable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() == 0) return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isOpenableNoteLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

std::optional<QString> noteMarkdownHtml(const QString& text) {
    if (!readable(text)) return std::nullopt;
    return InlineReader(text).read(0, text.size());
}

}  // namespace lumivane
