#pragma once

#include <string>
#include <vector>

#include "analysis/Transcript.h"

namespace lumivane::benchsupport {

// An hour of speech as a recogniser writes it: `words` words, one every 0.4 s and 0.3 s long, from a small
// vocabulary, with a sentence end every 12 words and a comma every 7. `seed` varies the word order.
inline Transcript syntheticTranscript(int words = 9000, unsigned seed = 1) {
    static const std::vector<std::string> vocabulary{
        "today", "we",     "are",    "going",  "to",      "look",   "at",    "three", "ways",  "make",
        "a",     "better", "cup",    "of",     "coffee",  "home",   "the",   "water", "should", "be",
        "hot",   "but",    "not",    "boiling", "grind",  "beans",  "just",  "before", "you",   "brew",
        "them",  "and",    "keep",   "everything", "clean", "it's", "simple", "really", "morning", "ritual"};
    Transcript transcript;
    transcript.language = "en-US";
    unsigned state = seed * 2654435761u + 12345u;
    for (int i = 0; i < words; ++i) {
        state = state * 1664525u + 1013904223u;
        std::string text = vocabulary[(state >> 8) % vocabulary.size()];
        if (i % 12 == 11) text += ".";
        else if (i % 7 == 6) text += ",";
        transcript.words.push_back({i * 0.4, i * 0.4 + 0.3, std::move(text)});
    }
    return transcript;
}

}  // namespace lumivane::benchsupport
