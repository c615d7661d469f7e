#include "analysis/CaptionCommands.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lumivane {

UuidSet captionTargets(const Project& project, const UuidSet& ids) {
    const UuidSet widened = withLinked(project, ids);
    UuidSet targets;
    for (const Clip& c : project.clips)
        if (widened.count(c.id) && c.kind == ClipKind::audio && !c.isFreeze()) targets.insert(c.id);
    return targets;
}

UuidSet speechClips(const Project& project) {
    UuidSet dialogueTracks;
    for (const Track& t : project.audioTracks)
        if (t.duckUnder) dialogueTracks.insert(*t.duckUnder);
    UuidSet clips;
    for (const Clip& c : project.clips) {
        if (c.kind != ClipKind::audio || c.isFreeze()) continue;
        const MediaAsset* media = asset(project, c.assetID);
        if (media && (media->kind == MediaKind::video || dialogueTracks.count(c.trackID))) clips.insert(c.id);
    }
    return clips;
}

void addCaptions(Project& project, const UuidSet& ids) {
    if (!project.captions) project.captions = CaptionTrack{};
    project.clips.editWhere([&](const Clip& c) { return ids.count(c.id) && !c.isCaptioned(); },
                            [](Clip& c) { c.captioned = true; });
}

void removeCaptions(Project& project, const UuidSet& ids) {
    project.clips.editWhere([&](const Clip& c) { return ids.count(c.id) && c.captioned; },
                            [](Clip& c) { c.captioned.reset(); });
    UuidSet captionedMedia;
    bool anyCaptioned = false;
    for (const Clip& c : project.clips) {
        if (!c.isCaptioned()) continue;
        anyCaptioned = true;
        if (c.assetID) captionedMedia.insert(*c.assetID);
    }
    if (!anyCaptioned) {
        clearCaptions(project);
        return;
    }
    if (!project.captionFixes) return;
    std::map<Uuid, SharedList<CaptionFix>> kept;
    for (const auto& [assetID, fixes] : **project.captionFixes)
        if (captionedMedia.count(assetID)) kept.emplace(assetID, fixes);
    if (kept.empty()) project.captionFixes.reset();
    else if (kept.size() != (*project.captionFixes)->size()) project.captionFixes = CaptionFixMap(std::move(kept));
}

void clearCaptions(Project& project) {
    project.captions.reset();
    project.captionFixes.reset();
    project.clips.editWhere([](const Clip& c) { return c.captioned.has_value(); }, [](Clip& c) { c.captioned.reset(); });
}

void upsertFix(SharedList<CaptionFix>& fixes, double t, const std::string& text, bool merged) {
    fixes.removeIf([&](const CaptionFix& f) { return std::abs(f.start - t) < CaptionBlock::sameWord; });
    CaptionFix fix;
    fix.start = t;
    fix.text = text;
    if (merged) fix.merged = true;
    fixes.push_back(std::move(fix));
}

void editCaption(Project& project, const CaptionBlock& block, const std::string& text) {
    const std::vector<std::string> words = splitAtWhitespace(text);
    const std::vector<double> times = CaptionBlock::sourceTimes(block);
    if (times.empty()) return;

    SharedList<CaptionFix> fixes;
    if (project.captionFixes) {
        auto found = (*project.captionFixes)->find(block.assetID);
        if (found != (*project.captionFixes)->end()) fixes = found->second;
    }
    if (words.empty()) {
        for (double t : times) upsertFix(fixes, t, "", false);
    } else if (words.size() == times.size()) {
        for (std::size_t i = 0; i < times.size(); ++i) upsertFix(fixes, times[i], words[i], false);
    } else {
        std::string joined = words.front();
        for (std::size_t i = 1; i < words.size(); ++i) joined += " " + words[i];
        upsertFix(fixes, times.front(), joined, false);
        for (std::size_t i = 1; i < times.size(); ++i) upsertFix(fixes, times[i], "", true);
    }
    std::vector<CaptionFix> sorted = fixes.values();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CaptionFix& a, const CaptionFix& b) { return a.start < b.start; });

    if (!project.captionFixes) project.captionFixes = CaptionFixMap();
    project.captionFixes->edit()[block.assetID] = SharedList<CaptionFix>(std::move(sorted));
}

}  // namespace lumivane
