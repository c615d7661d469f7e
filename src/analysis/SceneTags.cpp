/*
 * Matches a searched word against a file's tags and merges a language model's keywords into them.
 * matches and matching first normalise the word, then give it to tagMatches, which tries each word
 * of the tag's name and then the synonyms listed for the whole name. The searched side is
 * lower-cased, while names and synonyms are compared in the case they are stored in.
 */
#include "analysis/SceneTags.h"

#include <algorithm>
#include <optional>
#include <set>

#include <QString>

#include "analysis/SceneSynonyms.h"
#include "analysis/TextUnits.h"

namespace lumivane {

namespace {

// Lengths are in characters a person sees, not bytes: "niños" has five.
bool dropsPlural(std::string_view word) {
    // The byte tests come first because they are cheap and keep the index in range. The character
    // count then decides: "más" has 4 bytes but 3 characters and keeps its "s".
    return word.size() >= 4 && word.back() == 's' && word[word.size() - 2] != 's' && characterCount(word) >= 4;
}

// `w` has already lost its plural "s" but `c` has not, so "cars" in a tag is cut here to meet
// "car".
bool candidateMatches(std::string_view c, std::string_view w, bool prefix) {
    if (c == w) return true;
    if (dropsPlural(c) && c.substr(0, c.size() - 1) == w) return true;
    if (prefix && c.substr(0, w.size()) == w) return true;
    // Both words need 5 characters before stems count: "boating" and "boater" meet at "boat", but
    // a search for "boat" finds "boating" only as a prefix.
    return c.size() >= 5 && w.size() >= 5 && characterCount(c) >= 5 && characterCount(w) >= 5 &&
           stemSearchWord(c) == stemSearchWord(w);
}

}  // namespace

std::string SceneTags::singularForm(std::string_view word) {
    return std::string(dropsPlural(word) ? word.substr(0, word.size() - 1) : word);
}

std::optional<std::string> SceneTags::normalisedWord(std::string_view word) {
    std::string lower(word);
    if (std::all_of(lower.begin(), lower.end(), [](unsigned char c) { return c < 0x80; }))
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    else
        lower = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())).toLower().toStdString();
    // Done after lower-casing, since the plural test looks for a small "s": "CARS" becomes "cars",
    // then "car".
    lower = singularForm(lower);
    if (characterCount(lower) < 2) return std::nullopt;
    return lower;
}

bool SceneTags::tagMatches(const Tag& tag, std::string_view w, bool prefix) {
    std::string_view name = tag.name;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find(' ', start);
        if (end == std::string_view::npos) end = name.size();
        // The length test skips the empty pieces that doubled blanks leave; an empty word is never
        // compared.
        if (end > start && candidateMatches(name.substr(start, end - start), w, prefix)) return true;
        start = end + 1;
    }
    const auto& table = sceneSynonyms();
    if (auto found = table.find(name); found != table.end())
        for (const std::string& synonym : found->second)
            if (candidateMatches(synonym, w, prefix)) return true;
    return false;
}

bool SceneTags::matches(std::string_view word, bool prefix) const {
    const auto w = normalisedWord(word);
    // A single typed letter ends here, so even a prefix search needs two characters before it
    // finds anything.
    if (!w) return false;
    return std::any_of(tags.begin(), tags.end(), [&](const Tag& tag) { return tagMatches(tag, *w, prefix); });
}

std::vector<SceneTags::Tag> SceneTags::matching(std::string_view word) const {
    std::vector<Tag> found;
    const auto w = normalisedWord(word);
    if (!w) return found;
    for (const Tag& tag : tags)
        if (tagMatches(tag, *w, false)) found.push_back(tag);
    return found;
}

std::vector<std::string> SceneTags::topNames(std::size_t n) const {
    std::vector<const Tag*> sorted;
    for (const Tag& tag : tags) sorted.push_back(&tag);
    // Sorts pointers, so the stored order stays as it is and no tag is copied.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Tag* a, const Tag* b) { return a->confidence > b->confidence; });
    std::vector<std::string> names;
    for (std::size_t i = 0; i < sorted.size() && i < n; ++i) names.push_back(sorted[i]->name);
    return names;
}

void SceneTags::merge(const std::vector<KeywordFrame>& frames) {
    for (const KeywordFrame& frame : frames) {
        std::set<std::string> seen;
        for (const std::string& keyword : frame.keywords) {
            // A keyword repeated within one frame counts once.
            if (!seen.insert(keyword).second) continue;
            auto known = std::find_if(tags.begin(), tags.end(), [&](const Tag& tag) { return tag.name == keyword; });
            if (known == tags.end()) {
                tags.push_back(Tag{keyword, 0.6, {frame.time}});
            } else if (std::find(known->times.begin(), known->times.end(), frame.time) == known->times.end()) {
                // Times are appended in the order frames arrive, not sorted: a tag seen at 1 and 9
                // that gains 5 holds 1, 9, 5.
                known->times.push_back(frame.time);
            }
        }
    }
}

}  // namespace lumivane
