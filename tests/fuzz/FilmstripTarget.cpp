// A filmstrip file (a binary property list of pictures), from whatever bytes a damaged file holds.
#include "FuzzTargets.h"
#include "media/BinaryPlist.h"

namespace lumivane::fuzz {

void filmstripFile(std::string_view bytes) {
    const auto items = BinaryPlist::decodeDataArray(bytes);
    if (!items) return;
    const QByteArray written = BinaryPlist::encodeDataArray(*items);
    const auto again = BinaryPlist::decodeDataArray(std::string_view(written.constData(), static_cast<std::size_t>(written.size())));
    require(again && *again == *items, "filmstrip", "what was read is written and read back the same");
    std::size_t total = 0;
    for (const QByteArray& item : *items) total += static_cast<std::size_t>(item.size());
    require(total <= bytes.size(), "filmstrip", "the pictures are no larger than the file");
}

}  // namespace lumivane::fuzz
