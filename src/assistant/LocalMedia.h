#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "assistant/LocalRecipe.h"
#include "model/MediaAsset.h"

namespace lumivane {

// Which library files a typed request names ("use only beach and IMG_1234", "take out the drone clip"),
// and the media choice of a recipe made from them. Names are the library's (the file name without its
// extension), compared lower-cased. Pure; any thread.
namespace localmedia {

// The files of the list that the request names, in list order.
std::vector<MediaAsset> mediaNamedInRequest(const QString& request, const std::vector<MediaAsset>& media);
// Whether the lower-cased request names the file: its lower-cased name standing alone (no letter or digit
// touching it on either side), or, failing that, a run of 3 or more digits of the name that is one of
// the request's words (its `nameWords`).
bool isNamedInRequest(const MediaAsset& file, const QString& lowerRequest, const QSet<QString>& requestWords);
// Where isNamedInRequest finds the file named: the first place its name stands alone, or else the first
// place the matching run of digits stands as a word; none when it is not named.
std::optional<qsizetype> namedAt(const MediaAsset& file, const QString& lowerRequest, const QSet<QString>& requestWords);

// Writes the media choice into the recipe from the named files, the model's media action ("only",
// "remove" or anything else for none), the request's own words and whether the files were @-mentioned:
// `keepOnly` or `takeOut`, `mediaNames`, `clearRest`, and `cannotDo` emptied when it names one of the
// files. With the project already holding pictures, the model's action is set aside and only the
// request's words decide. Nothing changes when nothing is named, or when only plain names (letters and
// spaces) are named without an only/remove word or a mention.
void resolveMediaAction(LocalRecipe& recipe, const std::vector<MediaAsset>& named, std::string_view modelAction,
                        const QString& request, const std::set<Uuid>& mentionedMedia, bool hasPictures);

// The library's sound files longer than 0.05 s and shorter than 10 s, in library order.
std::vector<MediaAsset> soundEffectFiles(const std::vector<MediaAsset>& library);

}  // namespace localmedia

}  // namespace lumivane
