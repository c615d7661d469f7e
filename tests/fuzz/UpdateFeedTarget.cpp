// The update feed as any server could send it.
#include "FuzzTargets.h"
#include "platform/updates/UpdateFeed.h"

namespace lumivane::fuzz {

void updateFeed(std::string_view bytes) {
    // The length is passed along, so a zero byte inside the feed does not end it early.
    const auto items = UpdateFeed::parse(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!items) {
        require(!items.error().message.empty(), "update feed", "a refusal says why");
        return;
    }
    for (const UpdateItem& item : *items) {
        require(!item.version.isEmpty(), "update feed", "an item has a version");
        // An item without a file passes. One with a file needs an https address, a length above
        // zero and a 64-character hash, the length of a SHA-256 written in hex.
        if (item.enclosure)
            require(item.enclosure->url.scheme() == QLatin1String("https") && item.enclosure->length > 0 &&
                        item.enclosure->sha256.size() == 64,
                    "update feed", "only a file that can be checked is offered");
        (void)UpdateFeed::changeLines(item.changes);
    }
    (void)UpdateFeed::newest(*items, QStringLiteral("57"));
}

}  // namespace lumivane::fuzz
