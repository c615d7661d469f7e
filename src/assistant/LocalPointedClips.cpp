/*
 * Gathers clip ids into one set, mentions first, so that a set still empty after the loop shows
 * that no clip was named and the selection has to stand in.
 */
#include "assistant/LocalPointedClips.h"

#include "assistant/MagicMention.h"

namespace lumivane::LocalPointed {

UuidSet pointedClips(const QString& request, const MagicPointers& pointers, const Project& project) {
    UuidSet pointed;
    bool mentionsSelected = false;
    for (const MagicMention::Found& found :
         MagicMention::parse(request, project.assets, MagicMention::clipLabels(project), {}, pointers.picked)) {
        if (found.mention.kind == MagicMention::Kind::clip) pointed.insert(found.mention.id);
        if (found.mention.kind == MagicMention::Kind::selected) mentionsSelected = true;
    }
    if (mentionsSelected || request.toLower().contains(QLatin1StringView("selected")) || pointed.empty())
        pointed.insert(pointers.selected.begin(), pointers.selected.end());
    return pointed;
}

}  // namespace lumivane::LocalPointed
