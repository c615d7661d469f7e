/*
 * Brings a project's clips back within its rules in one pass over the whole document. Clips that
 * cannot stay are removed first, then the rest are fitted to their media, and only then are
 * starts, fades and zooms checked, against the durations those steps leave. Captions go last,
 * since removing clips may have taken the last captioned one.
 */
#include "model/Normalize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/ClipFit.h"
#include "model/SourceBounds.h"
#include "model/TimeGrid.h"

namespace lumivane {

namespace {

// A track id as two words, compared without a call (every clip's track is looked up).
using IDWords = std::array<std::uint64_t, 2>;

IDWords wordsOf(const Uuid& id) {
    IDWords words;
    std::memcpy(words.data(), id.bytes().data(), sizeof words);
    return words;
}

}  // namespace

void normalize(Project& project) {
    std::vector<IDWords> tracks;
    tracks.reserve(project.videoTracks.size() + project.audioTracks.size());
    for (const Track& t : project.videoTracks) tracks.push_back(wordsOf(t.id));
    for (const Track& t : project.audioTracks) tracks.push_back(wordsOf(t.id));
    // The binary search for each clip below needs the ids sorted; any consistent order of the
    // words will do.
    std::sort(tracks.begin(), tracks.end());
    project.clips.removeIf([&](const Clip& c) {
        return !std::binary_search(tracks.begin(), tracks.end(), wordsOf(c.trackID)) || c.duration <= shortestLength;
    });
    keepClipsInContent(project);

    for (std::size_t i = 0; i < project.clips.size(); ++i) {
        const Clip& c = project.clips[i];
        double start = c.start >= 0 ? c.start : 0;  // NaN too
        Fades fades = fadesWithin(c.duration, c.fadeIn, c.fadeOut);
        bool hasZoom = c.transform && c.transform->zoom;
        ZoomMove zoom = hasZoom ? *c.transform->zoom : ZoomMove{};
        if (hasZoom) zoom.clamp(c.duration);
        // A NaN start differs from the 0 worked out for it, so it is written; a clip already in
        // order is skipped before edit() is called.
        if (start == c.start && fades.in == c.fadeIn && fades.out == c.fadeOut && (!hasZoom || zoom == *c.transform->zoom))
            continue;
        Clip& w = project.clips.edit(i);
        w.start = start;
        w.fadeIn = fades.in;
        w.fadeOut = fades.out;
        if (hasZoom) w.transform->zoom = zoom;
    }

    if (project.captions && !project.clips.find([](const Clip& c) { return c.isCaptioned(); })) {
        project.captions.reset();
        project.captionFixes.reset();
    }
}

}  // namespace lumivane
