#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/SceneTags.h"
#include "model/MediaAsset.h"

namespace lumivane {

// The library media whose scene tags best show what a request names ("the shots with a little dog"),
// and the request's phrase for that subject. A word meets a tag by the library search's own rule
// (SceneTags::tagMatches: lower case, plural "s", each word of the tag, its synonyms, stems). Pure; any
// thread.
namespace localtags {

// A medium's tags, given the medium and its place in the list; none when it has none.
using TagLookup = std::function<std::optional<SceneTags>(const MediaAsset&, std::size_t)>;

// Tags of people: they count as a match but bring no confidence.
inline constexpr std::string_view peopleTagNames[] = {"people", "person", "adult"};
// Words that may stand just before the subject and belong to its phrase ("little dog").
inline constexpr std::string_view subjectAdjectives[] = {"little", "small", "big",  "young", "old",   "baby", "red",
                                                         "blue",   "white", "black", "happy", "funny", "cute"};

// Whether one word of a request matches the tag.
bool wordMatchesTag(std::string_view word, const SceneTags::Tag& tag);

// The media whose tags match the words best: every word adds 1 + 0.5 × the highest confidence of its
// matching tags that are not people (0 with only people); all media tied at the top score, in list
// order; none when nothing matches.
std::vector<MediaAsset> findTaggedMedia(const std::vector<std::string>& words, const std::vector<MediaAsset>& assets,
                                        const TagLookup& lookup);
// The same with the tags taken from a table by media id (a medium missing from it has no tags).
std::vector<MediaAsset> findTaggedMediaInTags(const std::vector<std::string>& words,
                                              const std::vector<MediaAsset>& assets,
                                              const std::unordered_map<Uuid, SceneTags>& tags);

// The request's words from the first to the last that the vocabulary holds (with one adjective just
// before, such as "little"), joined by spaces; "" when it holds none.
std::string taggedSubjectPhrase(const QString& request, const std::vector<std::string>& vocabulary);

}  // namespace localtags

}  // namespace lumivane
