#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "analysis/Transcript.h"
#include "model/CaptionTrack.h"
#include "model/Clip.h"
#include "model/SharedList.h"
#include "model/Uuid.h"

namespace lumivane {

// One caption line on the timeline: the timed words of one captioned clip's speech, derived from its
// media's transcript and the media's fixes, never stored. Compared and hashed by all fields (numbers by
// value, so NaN is never equal and -0 equals 0; texts exactly). Pure; any thread.
struct CaptionBlock {
    struct Word {
        double start = 0;  // timeline seconds at which the word begins (drives the word highlight)
        double end = 0;
        std::string text;  // as displayed
        double source = 0;  // media seconds of the start of the transcript word it comes from
        // Media starts of every transcript word it stands for: its own first, then those merged into it.
        // Fixes are written at these times.
        std::vector<double> covers;

        friend bool operator==(const Word&, const Word&) = default;
    };

    Uuid clipID;
    Uuid assetID;
    double start = 0;  // timeline seconds from which the block shows
    double end = 0;
    std::vector<Word> words;  // in time order; at least one

    friend bool operator==(const CaptionBlock&, const CaptionBlock&) = default;

    // The block's identity: the clip's id, "@", and the media time of its first word in whole
    // milliseconds cut toward zero (0 without words). Moving the clip does not change it.
    std::string key() const;
    // The words' texts joined with single spaces.
    std::string text() const;

    // Two media times closer than this (seconds) name the same transcript word.
    static constexpr double sameWord = 0.0005;

    // Every `covers` time of the block's words, in order, each once: the times its fixes are written at.
    static std::vector<double> sourceTimes(const CaptionBlock& block);

    // The blocks of one clip in time order, from its media's transcript words (in order of start) and the
    // media's fixes: the words the clip plays (by midpoint) with their fixes applied, placed on the timeline
    // through the clip's trim, speed and ramp, grouped into phrases at pauses of 0.5 s and sentence ends,
    // cut into lines, each shown from its first word to 0.25 s after its last (at least 0.6 s) but never
    // into the next line or past the clip's end.
    static std::vector<CaptionBlock> blocksForClip(const Clip& clip, const Uuid& assetID,
                                                   const std::vector<Transcript::Word>& words,
                                                   const SharedList<CaptionFix>& fixes);
    // The same over some of the words: callers that know which words cannot lie inside the clip leave
    // them out (the project pass does, for transcripts in order of start).
    static std::vector<CaptionBlock> blocksForClip(const Clip& clip, const Uuid& assetID,
                                                   std::span<const Transcript::Word> words,
                                                   const SharedList<CaptionFix>& fixes);
    // A phrase cut into lines of balanced length: as many as 26 characters or 2.6 seconds a line ask for,
    // each cut near its share of the characters, preferring a cut after a comma, never between the
    // fragments of one spoken word.
    static std::vector<std::vector<Word>> splitPhrase(const std::vector<Word>& phrase);

private:
    static std::vector<std::vector<Word>> cutLines(std::vector<Word> phrase);
};

}  // namespace lumivane

template <>
struct std::hash<lumivane::CaptionBlock::Word> {
    std::size_t operator()(const lumivane::CaptionBlock::Word& word) const;
};

template <>
struct std::hash<lumivane::CaptionBlock> {
    std::size_t operator()(const lumivane::CaptionBlock& block) const;
};
