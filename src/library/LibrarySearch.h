#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/SceneTags.h"
#include "analysis/Transcript.h"
#include "model/MediaAsset.h"

namespace lumivane {

// The library's search: typed words find media by name and by scene tags, text in quotation marks by
// what is said in it. It only reads tags and transcripts that exist already; the typed text is never
// used as a pattern.
//
//     cat"dog"bird   -> phrases [dog], rest "catbird", words [catbird]
//     "thank yo      -> phrases [thank yo] (an unclosed phrase runs to the end)
//
// Main thread (it reads the stores through `Sources`).
class LibrarySearch {
public:
    // Where tags and transcripts come from (the media store and the transcript store in the program).
    struct Sources {
        // The asset's tags, shared with the store that keeps them; null for none.
        std::function<std::shared_ptr<const SceneTags>(const Uuid&)> sceneTags;
        std::function<std::shared_ptr<const Transcript>(const MediaAsset&)> transcript;
        // The search text (Transcript::searchText) of the asset's transcript, from a source that keeps it
        // made with the transcript, as the transcript store does; null without a transcript. Without it,
        // the cache makes each transcript's search text from its words.
        std::function<std::shared_ptr<const std::string>(const MediaAsset&)> searchText = {};
    };

    // What the search read before and may read again at the next keystroke: each transcript's lower-cased
    // words, for sources that keep no search texts (kept with the transcript they were made from, see
    // forgetReplacedWords), and each asset's scene
    // tags (until the tag store or the project's media changes). Tags are kept as numbers standing for their names, so that a search tests
    // each name once however many assets carry it.
    class Cache {
    public:
        // A cache for one search only keeps no asset's tags: each asset is read once anyway.
        explicit Cache(bool keepsTags = true) : keepsTags_(keepsTags) {}

        const std::string& searchText(const std::shared_ptr<const Transcript>& transcript);
        // The numbers of the asset's tag names (see tagName), or none when the asset has no tags. Valid
        // until the next call.
        const std::vector<std::uint32_t>* tagNames(const Uuid& asset, const Sources& sources);
        const std::string& tagName(std::uint32_t number) const { return names_[number]; }
        void forgetWords() { texts_.clear(); }
        // The transcript store hands out one object per transcript until it changes, so the words kept
        // for a transcript it still holds stay right; those of transcripts only this cache holds (replaced
        // or dropped since) are let go.
        void forgetReplacedWords();
        void forgetTags() { tags_.clear(); }

    private:
        struct Entry {
            std::shared_ptr<const Transcript> transcript;  // keeps the key's address from being reused
            std::string text;
        };
        std::unordered_map<const Transcript*, Entry> texts_;
        bool keepsTags_;
        std::unordered_map<Uuid, std::optional<std::vector<std::uint32_t>>> tags_;
        std::vector<std::uint32_t> scratch_;  // the last asset's numbers, when tags are not kept
        // The tag name's number, given the next one when it is new.
        std::uint32_t number(const std::string& name);
        // The slot holding the name, or the empty one where it would go.
        std::size_t slotFor(std::string_view name, std::size_t hash) const;

        // Every tag name met, numbered in order (kept when tags are forgotten: numbers never change), with
        // its hash. A first search numbers every tag of every asset, so the names are found through an
        // open table (a power of two long, at most half full, probed one slot on) of numbers plus one,
        // 0 for an empty slot.
        std::vector<std::string> names_;
        std::vector<std::size_t> hashes_;
        std::vector<std::uint32_t> slots_;
    };

    explicit LibrarySearch(std::string typed);

    const std::string& typed() const { return typed_; }       // as typed
    const std::string& query() const { return query_; }       // spaces and tabs trimmed
    const std::vector<std::string>& phrases() const { return phrases_; }
    const std::string& rest() const { return rest_; }
    const std::vector<std::string>& words() const { return words_; }
    bool searching() const { return !query_.empty(); }
    // The field's icon speaks of speech once a straight or left quotation mark is typed.
    bool saysSpeech() const;

    // Whether the asset passes: the word test (name, then tags for words not in the name) and, for
    // assets that pass it, the phrase test on the transcript. Everything passes when not searching.
    // One search is used with one cache.
    bool matches(const MediaAsset& asset, const Sources& sources, Cache& cache) const;
    // Where the first phrase is said in the asset, or none.
    std::optional<Transcript::Snippet> snippet(const MediaAsset& asset, const Sources& sources) const;
    // The line shown when a search lists nothing.
    std::string noMatchText() const;

private:
    bool saysEveryPhrase(std::string_view searchText) const;
    bool tagsMatch(const std::vector<std::uint32_t>& names, const Cache& cache, std::size_t word) const;

    std::string typed_;
    std::string query_;
    std::vector<std::string> phrases_;
    std::string rest_;
    std::vector<std::string> words_;
    std::string loweredRest_;
    // Per word, the verdict for each tag name by its number in the cache: unknown until first met (a tag
    // matches by its name alone and libraries repeat names, so each is tested once per search).
    enum class Verdict : std::uint8_t { unknown, no, yes };
    mutable std::vector<std::vector<Verdict>> tagVerdicts_;
    std::vector<std::vector<std::string>> phraseWords_;
};

// Spaces and tabs cut from both ends (line breaks stay).
std::string trimSpacesAndTabs(std::string_view text);

}  // namespace lumivane
