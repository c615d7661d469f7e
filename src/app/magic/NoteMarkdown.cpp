#include "app/magic/NoteMarkdown.h"

#include <QUrl>

#include <array>
#include <unordered_map>
#include <vector>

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

// The inline reader. One pass over the text puts it into a list of pieces (plain stretches, finished code
// spans, runs of "*" or "_", brackets) and keeps two stacks: the runs that may still open or close
// emphasis, and the "[" that may still open a link. A "]" followed by "(address)" makes the nearest "[" a
// link; emphasis is paired run against run as each link closes and once at the end, and a pairing puts
// its tags into the list beside the runs. Nothing recurses and nothing rescans: each character is looked
// at a fixed number of times, and each run and bracket is pushed, paired and dropped at most once, so the
// work stays linear in the text however its marks nest.
class InlineReader {
public:
    explicit InlineReader(QStringView text) : text_(text) { prepare(); }

    std::size_t steps() const { return steps_; }

    QString html() {
        scan();
        pairEmphasis(none);
        QString out;
        out.reserve(text_.size() + text_.size() / 8 + 16);
        for (int at = head_; at != none; at = pieces_[at].next) {
            const Piece& piece = pieces_[at];
            switch (piece.kind) {
            case Piece::source:
                for (qsizetype i = piece.from; i < piece.to; ++i) appendEscaped(out, text_[i]);
                break;
            case Piece::tag: out += piece.markup; break;
            case Piece::run: out += QString(piece.to - piece.from, text_[piece.from]); break;
            }
        }
        return out;
    }

private:
    static constexpr int none = -1;

    // A stretch of the text shown as it is (escaped), markup of our own, or what is left of a run of
    // "*" or "_" (its first `to - from` characters) once emphasis has taken its share.
    struct Piece {
        enum Kind { source, tag, run } kind;
        qsizetype from = 0, to = 0;
        QString markup;  // a tag's text
        int prev = none, next = none;
    };
    // A run of "*" or "_" that may still open or close emphasis.
    struct Delimiter {
        int piece;
        QChar mark;
        qsizetype length;  // the run as written, for the rule of three
        bool canOpen, canClose;
        int prev = none, next = none;
        bool gone = false;
    };
    // A "[" that may still open a link, with the top of the delimiter stack when it came.
    struct Bracket {
        int piece;
        qsizetype at;
        int delimitersBelow;
    };

    // --- The list of pieces ------------------------------------------------------------------------

    int append(Piece piece) {
        piece.prev = tail_;
        pieces_.push_back(std::move(piece));
        const int at = static_cast<int>(pieces_.size()) - 1;
        if (tail_ == none) head_ = at;
        else pieces_[tail_].next = at;
        tail_ = at;
        return at;
    }
    int insertAfter(int at, QString markup) {
        Piece piece{Piece::tag, 0, 0, std::move(markup)};
        piece.prev = at;
        piece.next = pieces_[at].next;
        pieces_.push_back(std::move(piece));
        const int made = static_cast<int>(pieces_.size()) - 1;
        if (pieces_[at].next != none) pieces_[pieces_[at].next].prev = made;
        else tail_ = made;
        pieces_[at].next = made;
        return made;
    }
    void insertBefore(int at, QString markup) {
        if (pieces_[at].prev != none) {
            insertAfter(pieces_[at].prev, std::move(markup));
            return;
        }
        Piece piece{Piece::tag, 0, 0, std::move(markup)};
        piece.next = at;
        pieces_.push_back(std::move(piece));
        head_ = static_cast<int>(pieces_.size()) - 1;
        pieces_[at].prev = head_;
    }
    void plain(qsizetype from, qsizetype to) {
        if (from < to) append(Piece{Piece::source, from, to, {}});
    }

    // --- What the scan needs to know in one step -----------------------------------------------------

    void prepare() {
        const qsizetype n = text_.size();
        nextParenthesis_.assign(static_cast<std::size_t>(n) + 1, n);
        blankLinesBefore_.assign(static_cast<std::size_t>(n) + 1, 0);
        for (qsizetype i = n - 1; i >= 0; --i)
            nextParenthesis_[i] = text_[i] == QLatin1Char(')') ? i : nextParenthesis_[i + 1];
        for (qsizetype i = 0; i < n; ++i)
            blankLinesBefore_[i + 1] = blankLinesBefore_[i] +
                                       (text_[i] == QLatin1Char('\n') && i + 1 < n && text_[i + 1] == QLatin1Char('\n'));
        // Runs of backticks, each with the next run of the same length.
        for (qsizetype i = 0; i < n;) {
            if (text_[i] != QLatin1Char('`')) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < n && text_[end] == QLatin1Char('`')) ++end;
            ticks_.push_back(Ticks{i, end - i, none});
            i = end;
        }
        std::unordered_map<qsizetype, int> later;
        for (int k = static_cast<int>(ticks_.size()) - 1; k >= 0; --k) {
            const auto found = later.find(ticks_[k].length);
            ticks_[k].closer = found == later.end() ? none : found->second;
            later[ticks_[k].length] = k;
        }
    }

    // --- The scan -------------------------------------------------------------------------------------

    void scan() {
        const qsizetype n = text_.size();
        qsizetype stretch = 0;  // where the plain text not yet in the list begins
        qsizetype i = 0;
        std::size_t tick = 0;  // the first run of backticks not behind the scan
        while (i < n) {
            ++steps_;
            const QChar c = text_[i];
            if (c == QLatin1Char('\\') && i + 1 < n && isPunctuation(text_[i + 1])) {
                plain(stretch, i);
                plain(i + 1, i + 2);
                i += 2;
                stretch = i;
            } else if (c == QLatin1Char('`')) {
                while (tick < ticks_.size() && ticks_[tick].at < i) ++tick;
                if (tick == ticks_.size() || ticks_[tick].at != i) {
                    ++i;  // the rest of a run whose first backtick was escaped
                    continue;
                }
                const Ticks& open = ticks_[tick];
                if (open.closer == none) {
                    i += open.length;  // no run of the same length follows: literal
                    ++tick;
                    continue;
                }
                const Ticks& close = ticks_[static_cast<std::size_t>(open.closer)];
                plain(stretch, i);
                QStringView code = text_.sliced(open.at + open.length, close.at - open.at - open.length);
                if (code.size() >= 2 && code.front() == QLatin1Char(' ') && code.back() == QLatin1Char(' ') &&
                    !code.trimmed().isEmpty())
                    code = code.sliced(1, code.size() - 2);
                append(Piece{Piece::tag, 0, 0,
                             QStringLiteral("<code style=\"font-family:'DejaVu Sans Mono','Noto Sans Mono',monospace\">") +
                                 escaped(code) + QStringLiteral("</code>")});
                i = close.at + close.length;
                tick = static_cast<std::size_t>(open.closer) + 1;
                stretch = i;
            } else if (c == QLatin1Char('*') || c == QLatin1Char('_')) {
                qsizetype end = i;
                while (end < n && text_[end] == c) ++end;
                plain(stretch, i);
                pushDelimiter(append(Piece{Piece::run, i, end, {}}), i, end);
                i = end;
                stretch = i;
            } else if (c == QLatin1Char('[')) {
                plain(stretch, i);
                brackets_.push_back(Bracket{append(Piece{Piece::source, i, i + 1, {}}), i, delimiterTop_});
                ++i;
                stretch = i;
            } else if (c == QLatin1Char(']') && !brackets_.empty()) {
                plain(stretch, i);
                i = closeBracket(i);
                stretch = i;
            } else {
                ++i;
            }
        }
        plain(stretch, n);
    }

    // Whether the run [from, to) can open or close emphasis, by what stands on either side of it (the
    // ends of the text count as white space).
    void pushDelimiter(int piece, qsizetype from, qsizetype to) {
        const QChar mark = text_[from];
        const QChar before = from > 0 ? text_[from - 1] : QChar(' ');
        const QChar after = to < text_.size() ? text_[to] : QChar(' ');
        const bool spaceBefore = before.isSpace(), spaceAfter = after.isSpace();
        const bool markBefore = isPunctuation(before), markAfter = isPunctuation(after);
        const bool leftFlanking = !spaceAfter && (!markAfter || spaceBefore || markBefore);
        const bool rightFlanking = !spaceBefore && (!markBefore || spaceAfter || markAfter);
        Delimiter d{piece, mark, to - from, leftFlanking, rightFlanking};
        if (mark == QLatin1Char('_')) {
            // "_" does not open or close inside a word.
            d.canOpen = leftFlanking && (!rightFlanking || markBefore);
            d.canClose = rightFlanking && (!leftFlanking || markAfter);
        }
        if (!d.canOpen && !d.canClose) return;  // stays literal
        d.prev = delimiterTop_;
        delimiters_.push_back(d);
        const int at = static_cast<int>(delimiters_.size()) - 1;
        if (delimiterTop_ != none) delimiters_[delimiterTop_].next = at;
        delimiterTop_ = at;
    }

    void removeDelimiter(int at) {
        Delimiter& d = delimiters_[at];
        if (d.prev != none) delimiters_[d.prev].next = d.next;
        if (d.next != none) delimiters_[d.next].prev = d.prev;
        else delimiterTop_ = d.prev;
        d.gone = true;
    }

    // A "]" at `at` with a "[" open: a link when "(address)" follows and the words hold no blank line.
    // Answers where the scan goes on.
    qsizetype closeBracket(qsizetype at) {
        const Bracket bracket = brackets_.back();
        brackets_.pop_back();
        const bool inactive = static_cast<qsizetype>(brackets_.size()) < activeFrom_;
        activeFrom_ = std::min<qsizetype>(activeFrom_, static_cast<qsizetype>(brackets_.size()));
        const qsizetype n = text_.size();
        const qsizetype addressEnd = nextParenthesis_[std::min(at + 2, n)];
        const bool isLink = !inactive && at + 1 < n && text_[at + 1] == QLatin1Char('(') && addressEnd < n &&
                            blankLinesBefore_[at] == blankLinesBefore_[bracket.at + 1];
        const QString address = isLink ? text_.sliced(at + 2, addressEnd - at - 2).trimmed().toString() : QString();
        if (!isLink || address.contains(QLatin1Char(' ')) || address.contains(QLatin1Char('\n'))) {
            append(Piece{Piece::source, at, at + 1, {}});
            return at + 1;
        }
        pairEmphasis(bracket.delimitersBelow);
        Piece& opening = pieces_[bracket.piece];
        opening.kind = Piece::tag;
        if (isOpenableNoteLink(address)) {
            opening.markup = QStringLiteral("<a href=\"") + escaped(QUrl(address).toString(QUrl::FullyEncoded)) +
                             QStringLiteral("\" style=\"color:") + QLatin1String(noteLinkColor) +
                             QStringLiteral("; text-decoration:none\">");
            append(Piece{Piece::tag, 0, 0, QStringLiteral("</a>")});
        }
        // A link holds no other link: every "[" still open before it stays literal.
        activeFrom_ = static_cast<qsizetype>(brackets_.size());
        return addressEnd + 1;
    }

    // Pairs the runs above `bottom` (none: all of them) into emphasis, nearest opener first, and drops
    // them from the stack. Each key (mark, whether the closer can open, its length modulo 3) remembers
    // how far down no opener can be found, so no run is walked past twice.
    void pairEmphasis(int bottom) {
        std::array<int, 12> openersBottom;
        openersBottom.fill(bottom);
        const auto keyOf = [](const Delimiter& d) {
            return (d.mark == QLatin1Char('*') ? 0 : 6) + (d.canOpen ? 3 : 0) + static_cast<int>(d.length % 3);
        };
        int current = bottom == none ? first() : delimiters_[bottom].next;
        while (current != none) {
            ++steps_;
            Delimiter& closer = delimiters_[current];
            if (!closer.canClose) {
                current = closer.next;
                continue;
            }
            const int key = keyOf(closer);
            int opener = closer.prev;
            while (opener != none && opener != bottom && opener != openersBottom[key]) {
                ++steps_;
                const Delimiter& o = delimiters_[opener];
                const bool oddPair = (o.canClose || closer.canOpen) && (o.length + closer.length) % 3 == 0 &&
                                     !(o.length % 3 == 0 && closer.length % 3 == 0);
                if (o.mark == closer.mark && o.canOpen && !oddPair) break;
                opener = o.prev;
            }
            if (opener == none || opener == bottom || opener == openersBottom[key]) {
                openersBottom[key] = closer.prev;
                const int next = closer.next;
                if (!closer.canOpen) removeDelimiter(current);
                current = next;
                continue;
            }
            const int openPiece = delimiters_[opener].piece, closePiece = closer.piece;
            const auto left = [this](int piece) { return pieces_[piece].to - pieces_[piece].from; };
            const qsizetype use = left(openPiece) >= 2 && left(closePiece) >= 2 ? 2 : 1;
            pieces_[openPiece].to -= use;
            pieces_[closePiece].to -= use;
            insertAfter(openPiece, use == 2 ? QStringLiteral("<b>") : QStringLiteral("<i>"));
            insertBefore(closePiece, use == 2 ? QStringLiteral("</b>") : QStringLiteral("</i>"));
            for (int between = delimiters_[opener].next; between != current; ++steps_) {
                const int next = delimiters_[between].next;
                removeDelimiter(between);
                between = next;
            }
            const int below = left(openPiece) > 0 ? opener : delimiters_[opener].prev;
            if (left(openPiece) == 0) removeDelimiter(opener);
            // A remembered floor that was just dropped moves down to what is left under it.
            for (int& floor : openersBottom)
                if (floor != none && floor != bottom && delimiters_[floor].gone) floor = below == none ? bottom : below;
            if (left(closePiece) == 0) {
                const int next = delimiters_[current].next;
                removeDelimiter(current);
                current = next;
            }
        }
        // What was not paired stays literal.
        for (; delimiterTop_ != none && delimiterTop_ != bottom; ++steps_) removeDelimiter(delimiterTop_);
    }

    int first() {
        int at = delimiterTop_;
        for (; at != none && delimiters_[at].prev != none; ++steps_) at = delimiters_[at].prev;
        return at;
    }

    struct Ticks {
        qsizetype at, length;
        int closer;  // the next run of the same length; none when there is none
    };

    QStringView text_;
    std::vector<Piece> pieces_;
    int head_ = none, tail_ = none;
    std::vector<Delimiter> delimiters_;
    int delimiterTop_ = none;
    std::vector<Bracket> brackets_;
    qsizetype activeFrom_ = 0;  // the brackets below this index can no longer open a link
    std::vector<qsizetype> nextParenthesis_;  // per position, the first ")" at or after it; the length: none
    std::vector<qsizetype> blankLinesBefore_;  // per position, the blank lines that start before it
    std::vector<Ticks> ticks_;
    std::size_t steps_ = 0;  // the scan's characters and the pairing's moves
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

std::optional<QString> noteMarkdownHtml(const QString& text, std::size_t* steps) {
    if (!readable(text)) return std::nullopt;
    InlineReader reader(text);
    QString html = reader.html();
    if (steps) *steps = reader.steps();
    return html;
}

}  // namespace lumivane
