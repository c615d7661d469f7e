#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Result.h"

namespace lumivane {

// The downloadable file of an update: where it is, how many bytes it has and their SHA-256 (64 lower-case
// hex digits). An update is installed only from a file that matches both.
struct UpdateEnclosure {
    QUrl url;
    std::int64_t length = 0;
    QByteArray sha256;  // lower-case hex
};

// One version the update feed offers.
struct UpdateItem {
    QString version;       // the build number, compared with ours
    QString shortVersion;  // what people read ("2.1"); the build number when the feed gives none
    QString changes;       // one change per line, as the feed wrote them
    QUrl link;             // the release's web page
    std::optional<UpdateEnclosure> enclosure;  // none: information only (the alert opens `link`)

    bool informationOnly() const { return !enclosure.has_value(); }
};

// The update feed: an RSS document whose items carry
//   <version>57</version> <shortVersionString>2.1</shortVersionString>
//   <changes>one change per line</changes> <link>https://…</link>
//   <enclosure url="https://…" length="1234" sha256="…"/>
// Element names are matched without their namespace prefix, so "sparkle:version" reads as "version".
// An item without a version is skipped. An enclosure whose address is not https, whose length is not a
// positive whole number or whose sha256 is not 64 hex digits is dropped, leaving the item information
// only: nothing is ever downloaded that could not be checked.
//
// Thread contract: pure functions, any thread.
struct UpdateFeed {
    static Result<std::vector<UpdateItem>> parse(const QByteArray& xml);

    // Compares two build numbers part by part at the dots, numerically where both parts are numbers
    // ("10" is above "9", "1.10" above "1.9"), as text otherwise; a missing part counts as below any
    // present one. Negative, zero or positive like strcmp.
    static int compareVersions(const QString& a, const QString& b);

    // The item with the highest version above `build`, or none.
    static std::optional<UpdateItem> newest(const std::vector<UpdateItem>& items, const QString& build);

    // The change list of an item: split at every kind of line break, each part trimmed of spaces and tabs
    // and then of the bullets "•", "-", "*" and spaces at both ends; empty parts dropped.
    static std::vector<QString> changeLines(const QString& changes);
};

}  // namespace lumivane
