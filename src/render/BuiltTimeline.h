#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "model/Project.h"
#include "platform/av/AudioMix.h"
#include "platform/av/Composition.h"
#include "platform/av/CompositionFrameSource.h"
#include "platform/av/VideoComposition.h"
#include "render/SoundSpans.h"
#include "render/TimelineInstruction.h"
#include "render/TimelineSignature.h"

namespace lumivane {

class MediaStore;
class TimelineBuildCache;

// The product of one timeline build: the clips' media laid out on composition tracks, the video
// composition whose one instruction lists a render layer per visible clip, the audio mix, the length,
// and a signature of what shaped the composition's media layout. Never changed once built; playback,
// export and the scrubbers read it from any thread.
struct BuiltTimeline {
    std::shared_ptr<const av::Composition> composition;
    av::VideoComposition videoComposition;
    std::shared_ptr<const av::AudioMix> audioMix;  // null when no audio track was placed
    double duration = 0;                           // the end of the latest clip
    std::uint64_t signature = 0;
    bool hasAudio = false;
    std::map<Uuid, std::int32_t> audioTracks;  // project audio track → its composition track

    struct Parameters {
        bool video = true;    // the picture side: video clips, stills, solids, titles, captions
        bool audio = false;   // the sound side
        double renderWidth = 0;
        double renderHeight = 0;
        // Focus point (fractions of the canvas, y from the top) for filling an output whose shape
        // differs from the project's; none: the canvas is the render size.
        std::optional<std::pair<double, double>> reframe;
        bool live = false;     // keep hidden video tracks (and muted or unsoloed audio tracks) in the composition
        bool upscale = false;  // enlarged source frames go through the upscaler
        // The project's caption blocks for display (its captioned clips' transcripts with the caption
        // fixes applied). The caller supplies them.
        std::vector<CaptionBlock> captionBlocks;
    };

    // Builds the timeline, or none when the project has no clips. A pure function of its inputs, apart
    // from the title cache. Main thread (it reads the media store's tables).
    static std::optional<BuiltTimeline> build(const Project& project, MediaStore& media, const Parameters& parameters);
    // The same, taking over from the cache every track the cache's last build placed that is unchanged,
    // and leaving this build's tracks in it. The result is the one a build without the cache gives.
    static std::optional<BuiltTimeline> build(const Project& project, MediaStore& media, const Parameters& parameters,
                                              TimelineBuildCache* cache);

    // How long the timeline plays, in seconds: its duration, or the composition's when media runs past
    // the last clip's end: the span of the pictures' instruction. Its sound covers it too; stills, titles, solids and
    // clips whose media is missing lay nothing on the composition, so the composition alone may end sooner.
    double length() const;

    const TimelineInstruction& instruction() const {
        return static_cast<const TimelineInstruction&>(*videoComposition.instruction);
    }

    // A new frame source for the pictures of this timeline (source pictures read at most the canvas's
    // long side wide or high). One for exporting reads each frame's successor ahead and decodes on as
    // many threads as suit the machine (a player's items decode on fewer, PlayerItem.h); one for stills (single pictures at scattered times) reads only what is asked, two
    // decoding threads per track. Past `planesPast` pixels, source pictures come as decoded planes where
    // they can (see CompositionFrameSource::Options). One `oneAtATime` (an export of the largest
    // pictures) reads nothing ahead and keeps no pictures. Any thread.
    std::unique_ptr<av::CompositionFrameSource> makeFrameSource(bool forStills = false, std::int64_t planesPast = 0,
                                                                bool oneAtATime = false) const;
};

// Render size for playback: the project's size scaled down to a long side of at most `longSide` (the
// viewer's 1920, an export preview's 960), never up, both sides even (halves rounded away from zero) and
// at least 2.
std::pair<double, double> playbackRenderSize(const Project& project, double longSide = 1920);

// One frame at the rate: 1/r for whole rates r (within 0.001), else 1001/(1000 × round(fps × 1.001)),
// the NTSC rates (29.97 gives 1001/30000).
av::MediaTime frameDuration(double fps);

// Adds one clip's media layout to a signature: its asset, the identity of its opened runtime, start,
// duration, source start, speed, reversed and ramp. Main thread.
void hashClip(const Clip& clip, const MediaStore& media, TimelineSignature& signature);

}  // namespace lumivane
