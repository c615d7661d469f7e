#include "analysis/CaptionBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <span>

#include "analysis/MediaAnalysis.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"

namespace lumivane {

namespace {

// A block cut back to the next one's start still shows this long.
constexpr double shortestOverlapped = 0.05;

// How the words of one transcript lie: when they come in order of start, with finite times and no word
// ending before it starts, a clip's words can be found by binary search instead of by looking at all.
struct WordReach {
    bool ordered = false;
    double longest = 0;  // seconds, the longest word
};

WordReach reachOf(const std::vector<Transcript::Word>& words) {
    WordReach reach;
    double previous = -std::numeric_limits<double>::infinity();
    for (const Transcript::Word& word : words) {
        if (!std::isfinite(word.start) || !std::isfinite(word.end) || word.end < word.start || word.start < previous)
            return {};
        reach.longest = std::max(reach.longest, word.end - word.start);
        previous = word.start;
    }
    reach.ordered = true;
    return reach;
}

// The words that can lie inside the clip. A word belongs to it when S ≤ its middle < E; its middle is at
// least its start, and at most half its length after it, so only starts in [S − longest / 2, E) qualify
// (with a little room for rounding).
std::span<const Transcript::Word> candidates(const Clip& clip, const std::vector<Transcript::Word>& words,
                                             const WordReach& reach) {
    const double S = clip.sourceStart;
    const double E = S + clip.sourceSpan();
    if (!reach.ordered || !std::isfinite(S) || !std::isfinite(E)) return words;
    const auto startsBefore = [](const Transcript::Word& word, double time) { return word.start < time; };
    const auto first = std::lower_bound(words.begin(), words.end(), S - reach.longest / 2 - 0.001, startsBefore);
    const auto last = std::lower_bound(first, words.end(), E, startsBefore);
    return {first, last};
}

}  // namespace

std::vector<Clip> captionedClips(const Project& project) {
    std::vector<Clip> clips;
    if (!project.captions) return clips;
    for (const Clip& c : project.clips)
        if (c.isCaptioned() && c.kind == ClipKind::audio && !c.isFreeze() && !c.reversed.value_or(false))
            clips.push_back(c);
    return clips;
}

std::vector<CaptionBlock> captionBlocksUsing(const Project& project, const TranscriptLookup& lookup) {
    std::vector<CaptionBlock> blocks;
    static const SharedList<CaptionFix> noFixes;
    std::map<const Transcript*, WordReach> reaches;  // worked out once per transcript
    for (const Clip& clip : captionedClips(project)) {
        const MediaAsset* media = asset(project, clip.assetID);
        if (!media) continue;
        const std::shared_ptr<const Transcript> transcript = lookup(*media);
        if (!transcript || transcript->words.empty()) continue;
        const SharedList<CaptionFix>* fixes = &noFixes;
        if (project.captionFixes)
            if (auto found = (*project.captionFixes)->find(media->id); found != (*project.captionFixes)->end())
                fixes = &found->second;
        auto reach = reaches.find(transcript.get());
        if (reach == reaches.end()) reach = reaches.emplace(transcript.get(), reachOf(transcript->words)).first;
        std::vector<CaptionBlock> made =
            CaptionBlock::blocksForClip(clip, media->id, candidates(clip, transcript->words, reach->second), *fixes);
        std::move(made.begin(), made.end(), std::back_inserter(blocks));
    }
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const CaptionBlock& a, const CaptionBlock& b) { return a.start < b.start; });
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
        if (blocks[i].end > blocks[i + 1].start)
            blocks[i].end = std::max(blocks[i + 1].start, blocks[i].start + shortestOverlapped);
    return blocks;
}

std::vector<CaptionBlock> captionBlocks(const Project& project, MediaStore& media) {
    if (!project.captions) return {};
    return captionBlocksUsing(project,
                              [&](const MediaAsset& asset) { return MediaAnalysis::transcript(media, asset); });
}

std::vector<CaptionBlock> captionBlocksFromTranscripts(const Project& project, const Transcript& transcript) {
    const auto shared = std::make_shared<const Transcript>(transcript);
    return captionBlocksUsing(project, [&](const MediaAsset&) { return shared; });
}

}  // namespace lumivane
