#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The words said in one media file, each with the times in the file at which it begins and ends, and
// what can be read from them: plain text, sentence-like lines, spans of speech and phrase search.
// A plain value compared by value (texts exactly). The functions are pure; any thread.
struct Transcript {
    struct Word {
        double start = 0;  // seconds from the start of the media file
        double end = 0;
        std::string text;  // as the recogniser wrote it, trimmed of white space

        friend bool operator==(const Word&, const Word&) = default;
    };

    // A stretch of sentence-like text (sentenceLines).
    struct Line {
        double start = 0;
        double end = 0;
        std::string text;

        friend bool operator==(const Line&, const Line&) = default;
    };
    // A stretch of unbroken speech (mergeTimeRanges).
    struct Span {
        double start = 0;
        double end = 0;

        friend bool operator==(const Span&, const Span&) = default;
    };
    // One place a phrase is said (phraseMatches), with up to 4 words before and 5 after it.
    struct Match {
        double start = 0;
        double end = 0;
        std::string context;

        friend bool operator==(const Match&, const Match&) = default;
    };
    // The first place a phrase is said (findPhrase): the spoken texts as they are, "…" where words were
    // left out.
    struct Snippet {
        std::string before;
        std::string match;
        std::string after;

        friend bool operator==(const Snippet&, const Snippet&) = default;
    };

    std::vector<Word> words;  // in order of start (equal starts in the recogniser's order); may be empty
    std::string language;     // the locale identifier, e.g. "en-US"; empty for a file without sound

    friend bool operator==(const Transcript&, const Transcript&) = default;

    // The texts joined with single spaces; empty for no words.
    static std::string text(const std::vector<Word>& words);
    // The search words of the whole text (lowercasedWords of text(), so a hyphenated spoken word counts
    // as two), each after one space: " welcome back it's raining". Containment is a search in it; callers
    // that search one transcript for many phrases make it once.
    static std::string searchText(const std::vector<Word>& words);
    // Whether the phrase's search words are said in a row; with prefix the last one need only begin a
    // spoken word. A phrase without search words is never found.
    static bool containsPhrase(std::string_view phrase, bool prefix, const std::vector<Word>& words);
    static bool containsPhrase(const std::vector<std::string>& phraseWords, bool prefix, std::string_view searchText);
    // The first place the phrase is said, compared against each word's key (its first search word), with a
    // few words around it; none when it is not said.
    static std::optional<Snippet> findPhrase(std::string_view phrase, bool prefix, const std::vector<Word>& words);
    // Every place the phrase is said exactly (no prefix), overlapping ones included, in order.
    static std::vector<Match> phraseMatches(std::string_view phrase, const std::vector<Word>& words);
};

// Lines: a word joins the line before it unless that line's last text ends with ".", "?" or "!" or the word
// starts maxGap seconds or more after the line's end (overlapping words join).
std::vector<Transcript::Line> sentenceLines(const std::vector<Transcript::Word>& words, double maxGap);
// Spans of speech: a word extends the span before it when it starts less than `gap` seconds after that
// span's end; the pauses are the gaps between the spans.
std::vector<Transcript::Span> mergeTimeRanges(const std::vector<Transcript::Word>& words, double gap);

}  // namespace lumivane
