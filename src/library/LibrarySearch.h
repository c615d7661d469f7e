#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
        std::function<std::optional<SceneTags>(const Uuid&)> sceneTags;
        std::function<std::shared_ptr<const Transcript>(const MediaAsset&)> transcript;
    };

    // What the search read before and may read again at the next keystroke: each transcript's lower-cased
    // words (until the transcript store changes) and each asset's scene tags (until the tag store or the
    // project's media changes).
    class Cache {
    public:
        const std::string& searchText(const std::shared_ptr<const Transcript>& transcript);
        const SceneTags* tags(const Uuid& asset, const Sources& sources);
        void forgetWords() { texts_.clear(); }
        void forgetTags() { tags_.clear(); }

    private:
        struct Entry {
            std::shared_ptr<const Transcript> transcript;  // keeps the key's address from being reused
            std::string text;
        };
        std::unordered_map<const Transcript*, Entry> texts_;
        std::unordered_map<Uuid, std::optional<SceneTags>> tags_;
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
    bool matches(const MediaAsset& asset, const Sources& sources, Cache* cache) const;
    // Where the first phrase is said in the asset, or none.
    std::optional<Transcript::Snippet> snippet(const MediaAsset& asset, const Sources& sources) const;
    // The line shown when a search lists nothing.
    std::string noMatchText() const;

private:
    bool tagsMatch(const SceneTags& tags, std::size_t word) const;

    std::string typed_;
    std::string query_;
    std::vector<std::string> phrases_;
    std::string rest_;
    std::vector<std::string> words_;
    std::string loweredRest_;
    // Per word, the verdict for each tag name met so far (a tag matches by its name alone; libraries
    // repeat names, so each is tested once per search).
    mutable std::vector<std::unordered_map<std::string, bool>> tagVerdicts_;
    std::vector<std::vector<std::string>> phraseWords_;
};

// Spaces and tabs cut from both ends (line breaks stay).
std::string trimSpacesAndTabs(std::string_view text);

}  // namespace lumivane
