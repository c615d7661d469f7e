/*
 * Walks the text's grapheme boundaries in Qt's UTF-16 form and turns each into a running UTF-8
 * byte offset; empty text gives no stops.
 */
#include "editor/GraphemeStops.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace lumivane {

std::vector<std::size_t> graphemeStops(std::string_view text) {
    std::vector<std::size_t> stops;
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    qsizetype previous = 0;
    std::size_t bytes = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        // UTF-16 positions back to UTF-8 byte offsets, one character at a time.
        bytes += static_cast<std::size_t>(string.mid(previous, at - previous).toUtf8().size());
        previous = at;
        // Malformed input bytes can become replacement characters that encode longer than the
        // original, so the offset is capped at the text's size.
        stops.push_back(std::min(bytes, text.size()));
    }
    return stops;
}

}  // namespace lumivane
