#include "analysis/CaptionBlocks.h"

#include <algorithm>

#include "media/MediaStore.h"
#include "model/ProjectQueries.h"

namespace lumivane {

namespace {

// A block cut back to the next one's start still shows this long.
constexpr double shortestOverlapped = 0.05;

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
    for (const Clip& clip : captionedClips(project)) {
        const MediaAsset* media = asset(project, clip.assetID);
        if (!media) continue;
        const std::shared_ptr<const Transcript> transcript = lookup(*media);
        if (!transcript || transcript->words.empty()) continue;
        const SharedList<CaptionFix>* fixes = &noFixes;
        if (project.captionFixes)
            if (auto found = (*project.captionFixes)->find(media->id); found != (*project.captionFixes)->end())
                fixes = &found->second;
        std::vector<CaptionBlock> made = CaptionBlock::blocksForClip(clip, media->id, transcript->words, *fixes);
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
    return captionBlocksUsing(project, [&](const MediaAsset& asset) { return media.transcript(asset); });
}

std::vector<CaptionBlock> captionBlocksFromTranscripts(const Project& project, const Transcript& transcript) {
    const auto shared = std::make_shared<const Transcript>(transcript);
    return captionBlocksUsing(project, [&](const MediaAsset&) { return shared; });
}

}  // namespace lumivane
