/*
 * Turns the update feed's XML into items and picks the one to offer. parse() fills one item at a
 * time and hands its enclosure to readEnclosure(), which gives back a fully checked one or
 * nothing. newest() ranks the items against the given build with compareVersions(). parse() leaves
 * the change text as it was written, and a caller passes it to changeLines() to get separate
 * lines.
 */
#include "platform/updates/UpdateFeed.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>

namespace lumivane {

namespace {

bool isHexDigest(const QByteArray& text) {
    return text.size() == 64 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::optional<UpdateEnclosure> readEnclosure(const QXmlStreamAttributes& attributes) {
    UpdateEnclosure enclosure;
    enclosure.url = QUrl(attributes.value("url").toString().trimmed());
    bool numeric = false;
    enclosure.length = attributes.value("length").toString().trimmed().toLongLong(&numeric);
    QString digest;
    // Matched by local name, so a prefixed sha256 attribute counts too. Lower case is needed
    // because UpdateFetcher compares the digest with toHex(), which writes lower case.
    for (const QXmlStreamAttribute& attribute : attributes)
        if (attribute.name() == u"sha256") digest = attribute.value().toString().trimmed().toLower();
    enclosure.sha256 = digest.toLatin1();
    if (!enclosure.url.isValid() || enclosure.url.scheme() != "https" || !numeric || enclosure.length <= 0 ||
        !isHexDigest(enclosure.sha256))
        return std::nullopt;
    return enclosure;
}

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

QString trimmedOf(const QString& text, const QString& characters) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start])) ++start;
    while (end > start && characters.contains(text[end - 1])) --end;
    return text.mid(start, end - start);
}

}  // namespace

Result<std::vector<UpdateItem>> UpdateFeed::parse(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    std::vector<UpdateItem> items;
    // Set between an item's start and end tags. Outside them the same names are ignored, so the
    // channel's own link doesn't end up in an item.
    std::optional<UpdateItem> item;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == u"item") {
                item = UpdateItem();
            } else if (item && name == u"enclosure") {
                item->enclosure = readEnclosure(reader.attributes());
            } else if (item && (name == u"version" || name == u"shortVersionString" || name == u"changes" ||
                                name == u"link")) {
                // Copied before the text is read: name is a view into the reader, and
                // readElementText() moves the reader on to the end tag.
                const QString key = name.toString();
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                if (key == "version") item->version = text.trimmed();
                else if (key == "shortVersionString") item->shortVersion = text.trimmed();
                else if (key == "changes") item->changes = text;
                else item->link = QUrl(text.trimmed());
            }
        } else if (reader.isEndElement() && reader.name() == u"item" && item) {
            if (!item->version.isEmpty()) {
                if (item->shortVersion.isEmpty()) item->shortVersion = item->version;
                items.push_back(std::move(*item));
            }
            item.reset();
        }
    }
    // atEnd() is also true after an error. The items read so far are dropped then, so a feed cut
    // off halfway gives an error and not a shorter list.
    if (reader.hasError())
        return Error{ErrorKind::badInput, "The update feed couldn't be read (" + reader.errorString().toStdString() + ")."};
    return items;
}

// "57" against "57.1" ties on the first part, then the left side runs out and gives -1. "2.07"
// equals "2.7", as both parts read as numbers.
int UpdateFeed::compareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split('.');
    const QStringList right = b.split('.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        if (i >= left.size()) return -1;
        if (i >= right.size()) return 1;
        bool leftNumber = false;
        bool rightNumber = false;
        const qulonglong l = left[i].toULongLong(&leftNumber);
        const qulonglong r = right[i].toULongLong(&rightNumber);
        if (leftNumber && rightNumber) {
            if (l != r) return l < r ? -1 : 1;
        } else if (const int order = QString::compare(left[i], right[i]); order != 0) {
            return order < 0 ? -1 : 1;
        }
    }
    return 0;
}

std::optional<UpdateItem> UpdateFeed::newest(const std::vector<UpdateItem>& items, const QString& build) {
    const UpdateItem* best = nullptr;
    // Strictly above, so of two items with the same version the earlier in the feed wins.
    for (const UpdateItem& item : items)
        if (compareVersions(item.version, build) > 0 && (!best || compareVersions(item.version, best->version) > 0))
            best = &item;
    if (!best) return std::nullopt;
    return *best;
}

std::vector<QString> UpdateFeed::changeLines(const QString& changes) {
    std::vector<QString> lines;
    QString part;
    // Outer blanks go first so that the bullet stands at the edge for the second pass: "  - Faster
    // export " becomes "- Faster export", then "Faster export". A "\r\n" ends a line twice, and
    // the empty part is dropped here.
    const auto finish = [&] {
        const QString line = trimmedOf(trimmedOf(part, QStringLiteral(" \t")), QStringLiteral("\u2022-* "));
        if (!line.isEmpty()) lines.push_back(line);
        part.clear();
    };
    for (const QChar c : changes) {
        if (isLineBreak(c)) finish();
        else part += c;
    }
    // The text may end without a line break, so the last part is closed here.
    finish();
    return lines;
}

}  // namespace lumivane
