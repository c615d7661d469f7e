// The result note's text, as an outside agent or the local model wrote it, read for its inline marks.
#include <QString>

#include <vector>

#include "FuzzTargets.h"
#include "app/magic/NoteMarkdown.h"

namespace lumivane::fuzz {

namespace {

void require(bool holds, const char* promise) { fuzz::require(holds, "note markdown", promise); }

// Every "<" of the fragment opens or closes one of the reader's own tags, and they pair up in order.
bool onlyBalancedOwnTags(const QString& html) {
    static const QString opening[] = {QStringLiteral("<b>"), QStringLiteral("<i>"), QStringLiteral("<code "),
                                      QStringLiteral("<a href=\"http")};
    static const QString closing[] = {QStringLiteral("</b>"), QStringLiteral("</i>"), QStringLiteral("</code>"),
                                      QStringLiteral("</a>")};
    std::vector<int> open;
    for (qsizetype at = html.indexOf(QLatin1Char('<')); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1)) {
        const QStringView rest = QStringView(html).sliced(at);
        int found = -1;
        for (int tag = 0; tag < 4 && found < 0; ++tag) {
            if (rest.startsWith(opening[tag])) {
                open.push_back(tag);
                found = tag;
            } else if (rest.startsWith(closing[tag])) {
                if (open.empty() || open.back() != tag) return false;
                open.pop_back();
                found = tag;
            }
        }
        if (found < 0) return false;
        // A code span is written whole: nothing inside it is markup.
        if (found == 2 && rest.startsWith(opening[2])) {
            at = html.indexOf(closing[2], at);
            if (at < 0) return false;
            open.pop_back();
        }
    }
    return open.empty();
}

}  // namespace

void noteMarkdown(std::string_view bytes) {
    const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::size_t steps = 0;
    const std::optional<QString> html = noteMarkdownHtml(text, &steps);
    require(html || text.contains(QChar(0)), "text from UTF-8 always reads unless it holds a NUL");
    if (!html) return;
    require(steps <= noteMarkdownStepsPerCharacter * static_cast<std::size_t>(text.size()) + 1,
            "the work stays within its bound per character");
    require(onlyBalancedOwnTags(*html), "the text's own angle brackets are escaped and the tags pair up");
}

}  // namespace lumivane::fuzz
