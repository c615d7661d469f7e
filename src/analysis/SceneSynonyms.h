#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// Extra search words per scene tag name (125 entries): a search for "car" finds "automobile", "puppy"
// finds "dog". Keys are tag names exactly as stored; made once, never changed. Any thread.
const std::map<std::string, std::vector<std::string>, std::less<>>& sceneSynonyms();

// A crude stem for matching word forms: the first of "ing", "ter", "ers", "er", "ed", "es", "s" that
// the word ends with and that leaves at least 4 characters is cut, then a final "e" when 5 or more are
// left ("dancing", "dancer", "dances", "danced", "dance" → "danc"). Any thread.
std::string stemSearchWord(std::string_view word);

}  // namespace lumivane
