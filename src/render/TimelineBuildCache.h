#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/Project.h"
#include "platform/av/AudioMixInputParameters.h"
#include "platform/av/Composition.h"
#include "render/RenderLayers.h"
#include "render/SoundSpans.h"
#include "render/TimelineSignature.h"

namespace lumivane {

class MediaRuntime;

// What one timeline build made for each project track, kept so that the next build with the same
// parameters takes over every track whose inputs are unchanged instead of placing its clips again: an
// edit of one clip then places only that clip's track. A build that takes a track over gives exactly
// what placing it again would (composition tracks, render layers, mix input, signature).
//
// A video track that must be placed again (one of its clips changed) takes over the placement of its
// clips up to the first one (in start order) that changed or whose transition neighbours changed, from
// where the previous placement stood before that clip, and places only the rest. An audio track does the
// same from its first changed clip, when the spans it ducks under are the same.
//
// A track's part is taken over when the track itself is equal, its clips are the very same clip values
// (the cache holds the previous project's clip list, so an edited clip is always a new value), the media
// its clips use is the same (opened files, stills, reversed sound) and its composition tracks get the
// same ids. Anything else that shapes a track (size, rate, live, the assets) makes the cache start over.
//
// Holders keep one per kind of build they repeat (e.g. the playback engine's pictures and its sound).
// Main thread, like the build.
class TimelineBuildCache {
public:
    // Forgets every track: the next build places everything.
    void clear() { *this = TimelineBuildCache(); }
    // How many tracks the last build took over and how many it placed (for tests and benchmarks).
    std::size_t reusedTracks() const { return reused_; }
    std::size_t placedTracks() const { return placed_; }
    // Of the tracks the last build placed, how many clips it took over from the previous placement and
    // how many it placed (for tests and benchmarks).
    std::size_t reusedClips() const { return reusedClips_; }
    std::size_t placedClips() const { return placedClips_; }

    // The build's own records of one track (only BuiltTimeline::build reads and writes them).
    // The media one asset of a track's clips was placed with.
    struct MediaUse {
        Uuid asset;
        std::weak_ptr<MediaRuntime> runtime;  // expired or null when the asset wasn't open
        std::int64_t still = 0;               // the still's cache key; 0 without one
        const void* reversedSound = nullptr;  // the reversed sound's file, once it is ready
    };

    // Where placing a video track stood before one of its clips (in start order): the clip with the
    // neighbours its transitions were worked out from, the signature so far, how many layers, LUT
    // graded layers and lane ids it had made, and its lanes (laneMarks[lanesFrom, lanesFrom + lanes)).
    struct Step {
        const Clip* clip = nullptr;  // null after the last clip
        const Clip* before = nullptr;
        const Clip* after = nullptr;
        TimelineSignature signature;
        std::size_t layers = 0, lutGraded = 0, laneIDs = 0;
        std::size_t lanesFrom = 0, lanes = 0;
    };
    // One lane of a step: the index of its composition track among the part's tracks (−1 before it has
    // one), its write position and how many segments its track had.
    struct LaneMark {
        std::int32_t track = -1;
        av::MediaTime writePosition;
        std::size_t segments = 0;
    };

    // Where placing an audio track stood before one of its clips (in start order): the signature so far,
    // whether its composition track was made, how many segments that track and ramps its mix input had,
    // and the write position.
    struct SoundStep {
        const Clip* clip = nullptr;  // null after the last clip
        TimelineSignature signature;
        bool made = false;
        std::size_t segments = 0, ramps = 0;
        av::MediaTime writePosition;
    };

    struct Part {
        Track track;
        std::vector<const Clip*> clips;  // the track's clips in project order
        std::vector<MediaUse> media;
        std::int32_t firstID = 0;        // the composition id of its first composition track
        std::vector<av::CompositionTrack> tracks;
        std::uint64_t digest = 0;        // its share of the signature
        bool reusable = true;            // false while it waits for media (reversed sound)
        // Pictures: the layers, as runs shared with the builds that took them over.
        std::vector<RenderLayers::Run> layers;
        std::vector<std::int32_t> laneIDs;
        // The layers of clips graded with a LUT file's look (by position in layers): their cubes are
        // asked for again, as the cube follows the file (baked again once it reads).
        std::vector<std::pair<std::size_t, const Clip*>> lutGraded;
        // Before each clip and after the last (empty for a hidden track).
        std::vector<Step> steps;
        std::vector<LaneMark> laneMarks;
        // Sound:
        std::vector<SoundSpan> duckSpans;
        std::optional<av::AudioMixInputParameters> input;
        std::vector<SoundStep> soundSteps;  // before each clip and after the last
    };

private:
    friend struct BuiltTimeline;

    struct Key {
        bool video = false, audio = false, live = false, upscale = false;
        double renderWidth = 0, renderHeight = 0;
        std::optional<std::pair<double, double>> reframe;
        std::int64_t width = 0, height = 0;
        double fps = 0;
        SharedList<MediaAsset> assets;

        friend bool operator==(const Key&, const Key&) = default;
    };

    Key key_;
    SharedList<Clip> clips_;  // holds the clips the parts point at
    std::map<Uuid, Part> video_;
    std::map<Uuid, Part> audio_;
    std::size_t reused_ = 0;
    std::size_t placed_ = 0;
    std::size_t reusedClips_ = 0;
    std::size_t placedClips_ = 0;
};

}  // namespace lumivane
