/*
 * Writes payloads as a one-line drag string and parses it back; a single asset goes through the
 * list form, so both write ids alike.
 */
#include "editor/DragPayload.h"

namespace lumivane {

std::string dragString(const DragPayload& payload) {
    switch (payload.kind) {
        case DragPayload::Kind::solid: return std::string(dragStringPrefix) + "solid";
        case DragPayload::Kind::text: return std::string(dragStringPrefix) + "text";
        case DragPayload::Kind::asset: break;
    }
    return dragString(std::vector<Uuid>{payload.assetID});
}

std::string dragString(const std::vector<Uuid>& assetIDs) {
    std::string text(dragStringPrefix);
    for (std::size_t i = 0; i < assetIDs.size(); ++i) {
        if (i > 0) text += ',';
        text += assetIDs[i].string();
    }
    return text;
}

std::optional<std::vector<DragPayload>> payloadsFromDragString(std::string_view text) {
    if (!text.starts_with(dragStringPrefix)) return std::nullopt;
    std::string_view rest = text.substr(dragStringPrefix.size());
    // The words count only as the whole rest: in "lumivane:solid,text" each part is tried as an
    // id.
    if (rest == "solid") return std::vector<DragPayload>{DragPayload::solid()};
    if (rest == "text") return std::vector<DragPayload>{DragPayload::text()};
    std::vector<DragPayload> payloads;
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        if (auto id = Uuid::parse(part)) payloads.push_back(DragPayload::asset(*id));
        // Without a comma, part was the whole rest, and the empty view ends the loop; npos + 1
        // would wrap to 0 and repeat it forever.
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    // A bare prefix, as an empty id list writes, ends here too.
    if (payloads.empty()) return std::nullopt;
    return payloads;
}

}  // namespace lumivane
