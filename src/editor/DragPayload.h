#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Uuid.h"

namespace lumivane {

// What a drag from the media library carries: a media asset of the project's library, a new solid or
// a new title. Two payloads are equal when they are of the same kind and, for assets, name the same
// asset.
//
// On the drag pasteboard a drag travels as one line of plain text, its drag string: "lumivane:"
// followed by "solid", "text", or the asset ids in their upper-case 8-4-4-4-12 form separated by ",".
//
// Thread contract: plain values and pure functions; any thread.
struct DragPayload {
    enum class Kind { asset, solid, text };

    Kind kind = Kind::solid;
    Uuid assetID;  // nil unless kind is asset

    static DragPayload asset(const Uuid& id) { return {Kind::asset, id}; }
    static DragPayload solid() { return {Kind::solid, Uuid()}; }
    static DragPayload text() { return {Kind::text, Uuid()}; }

    friend bool operator==(const DragPayload&, const DragPayload&) = default;
};

inline constexpr std::string_view dragStringPrefix = "lumivane:";

// "lumivane:solid" or "lumivane:text"; for an asset payload, the string of that one asset.
std::string dragString(const DragPayload& payload);
// "lumivane:" and the ids joined by ",".
std::string dragString(const std::vector<Uuid>& assetIDs);

// The payloads a drag string names, in string order: one solid or one text (the words compared
// exactly), or one asset payload per readable id (unreadable and empty parts skipped). None for a
// string without the prefix or without a readable id.
std::optional<std::vector<DragPayload>> payloadsFromDragString(std::string_view text);

}  // namespace lumivane
