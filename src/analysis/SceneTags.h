#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// What a media file shows: keywords with a confidence and the times (seconds, to 0.01) they were seen at.
// Also the forgiving match of a searched word against them: case and a plural "s" are ignored, each word
// of a tag counts, each tag brings its scene synonyms, word forms meet by stem, and the word being typed
// may match as a prefix. Any thread.
struct SceneTags {
    struct Tag {
        std::string name;          // e.g. "water body", "formula one car"
        double confidence = 0;     // 0…1
        std::vector<double> times;  // seconds from the start (0 for a still)

        friend bool operator==(const Tag&, const Tag&) = default;
    };

    std::vector<Tag> tags;  // classification tags by confidence, then keywords in the order first met

    friend bool operator==(const SceneTags&, const SceneTags&) = default;

    // Whether any tag matches the word (`prefix` for the word still being typed).
    bool matches(std::string_view word, bool prefix) const;
    // The tags matching the word, prefix off, in stored order.
    std::vector<Tag> matching(std::string_view word) const;
    // The test for one tag against a word already normalised (lower case, plural "s" dropped).
    static bool tagMatches(const Tag& tag, std::string_view normalisedWord, bool prefix);
    // A searched word as the match wants it: lower-cased, its plural "s" dropped (singularForm); none
    // when fewer than 2 characters are left.
    static std::optional<std::string> normalisedWord(std::string_view word);
    // A word of 4 or more characters ending in "s" but not "ss" without that "s"; any other as it is.
    static std::string singularForm(std::string_view word);
    // The names of the n most confident tags, highest first; equal confidences keep their order.
    std::vector<std::string> topNames(std::size_t n) const;

    // A keyword frame: the model's keywords at one time.
    struct KeywordFrame {
        double time = 0;
        std::vector<std::string> keywords;
    };
    // Adds the keywords: a new name becomes a tag of confidence 0.6 at the end; a known one (compared
    // exactly) gets the frame's time unless it has it. Confidences never change.
    void merge(const std::vector<KeywordFrame>& frames);
};

}  // namespace lumivane
