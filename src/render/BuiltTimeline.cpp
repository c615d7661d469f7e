#include "render/BuiltTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "media/MediaStore.h"
#include "model/GradeRecipe.h"
#include "model/Hashing.h"
#include "model/ProjectQueries.h"
#include "model/Transitions.h"
#include "platform/color/GradeCubeCache.h"
#include "render/ClipInsertion.h"
#include "render/TextRenderer.h"
#include "render/TimelineCompositor.h"
#include "render/TimelineAudio.h"
#include "render/TimelineBuildCache.h"

namespace lumivane {

namespace {

av::MediaTime mediaTime(double seconds) { return av::MediaTime::fromSeconds(seconds); }

struct Canvas {
    double width = 0, height = 0;
    double offsetX = 0, offsetY = 0;  // top-left of the output window in the canvas, y from the top
};

// The canvas covers the render size; with a reframe point on an output of another shape it grows to
// the project's shape and the window slides toward the point, clamped to the canvas.
Canvas canvasFor(const Project& project, const BuiltTimeline::Parameters& p) {
    Canvas c{p.renderWidth, p.renderHeight, 0, 0};
    if (!p.reframe || !(p.renderHeight > 0)) return c;
    const double pa = static_cast<double>(project.width) / std::max<double>(static_cast<double>(project.height), 1);
    const double ra = p.renderWidth / p.renderHeight;
    if (std::abs(pa - ra) <= 0.001) return c;
    if (pa > ra)
        c = {std::round(pa * p.renderHeight), p.renderHeight, 0, 0};
    else
        c = {p.renderWidth, std::round(p.renderWidth / pa), 0, 0};
    const auto [fx, fy] = *p.reframe;
    c.offsetX = std::min(c.width - p.renderWidth, std::max(0.0, fx * c.width - p.renderWidth / 2));
    c.offsetY = std::min(c.height - p.renderHeight, std::max(0.0, fy * c.height - p.renderHeight / 2));
    return c;
}

// The clip as its layer needs its media: stretched by the transition lead and tail, its source start
// moved back by the lead.
Clip extended(const Clip& clip, const TransitionEdges& edges, bool keepFrozenSource) {
    Clip e = clip;
    const double lead = edges.headExtension;
    e.start = clip.start - lead;
    e.duration = clip.duration + lead + edges.tailExtension;
    if (!(keepFrozenSource && clip.isFreeze()))
        e.sourceStart = clip.hasRamp() ? clip.ramp->sourceAdvance(clip.sourceStart, -lead, clip.speed)
                                       : clip.sourceStart - lead * clip.speed;
    return e;
}

// Two composition tracks per project video track, so that neighbouring clips can overlap in a
// transition: clip i goes to lane i mod 2. A clip whose lane is still busy at its start goes to the
// other lane, then to any further lane, and only then to a new one, so no clip is dropped for want of
// a free lane.
struct Lanes {
    struct Lane {
        av::CompositionTrack* track = nullptr;
        av::MediaTime writePosition;
    };
    std::vector<Lane> lanes = std::vector<Lane>(2);

    Lane* pick(std::size_t i, const av::MediaTime& start, av::Composition& composition, std::vector<std::int32_t>& ids) {
        std::vector<std::size_t> order{i % 2, 1 - i % 2};
        for (std::size_t k = 2; k < lanes.size(); ++k) order.push_back(k);
        order.push_back(lanes.size());
        for (std::size_t k : order) {
            if (k == lanes.size()) lanes.emplace_back();
            Lane& lane = lanes[k];
            if (lane.track && start < lane.writePosition) continue;
            if (!lane.track) {
                lane.track = composition.addTrack(av::TrackType::video);
                if (!lane.track) return nullptr;
                ids.push_back(lane.track->trackID());
            }
            return &lane;
        }
        return nullptr;
    }
};

}  // namespace

std::pair<double, double> playbackRenderSize(const Project& project, double longSide) {
    const double w = static_cast<double>(project.width), h = static_cast<double>(project.height);
    const double s = std::min(longSide / std::max(w, h), 1.0);
    return {std::max(2.0, 2 * std::round(w * s / 2)), std::max(2.0, 2 * std::round(h * s / 2))};
}

av::MediaTime frameDuration(double fps) {
    const double r = std::round(fps);
    if (std::abs(fps - r) < 0.001 && r >= 1) return {1, static_cast<std::int32_t>(r)};
    return {1001, static_cast<std::int32_t>(std::round(fps * 1.001) * 1000)};
}

void hashClip(const Clip& clip, const MediaStore& media, TimelineSignature& signature) {
    signature.addFlag(clip.assetID.has_value());
    if (clip.assetID) {
        signature.add(*clip.assetID);
        if (auto runtime = media.runtimes.find(*clip.assetID); runtime != media.runtimes.end())
            signature.addIdentity(runtime->second.get());
    }
    signature.add(clip.start);
    signature.add(clip.duration);
    signature.add(clip.sourceStart);
    signature.add(clip.speed);
    signature.addFlag(clip.reversed.has_value());
    if (clip.reversed) signature.addFlag(*clip.reversed);
    signature.addFlag(clip.ramp.has_value());
    if (clip.ramp)
        for (double v : {clip.ramp->inFrom, clip.ramp->inTo, clip.ramp->outFrom, clip.ramp->outTo,
                         clip.ramp->startSpeed, clip.ramp->endSpeed})
            signature.add(v);
}

namespace {

using Part = TimelineBuildCache::Part;

// Uuid equality as two word compares (the build groups every clip by track).
bool sameID(const Uuid& a, const Uuid& b) {
    std::uint64_t x[2], y[2];
    std::memcpy(x, a.bytes().data(), sizeof x);
    std::memcpy(y, b.bytes().data(), sizeof y);
    return x[0] == y[0] && x[1] == y[1];
}
using MediaUse = TimelineBuildCache::MediaUse;

// The media each asset of the clips is placed with, one entry per asset.
std::vector<MediaUse> mediaUses(const std::vector<const Clip*>& clips, MediaStore& media) {
    std::vector<Uuid> assets;
    for (const Clip* clip : clips)
        if (clip->assetID) assets.push_back(*clip->assetID);
    std::sort(assets.begin(), assets.end());
    assets.erase(std::unique(assets.begin(), assets.end()), assets.end());
    std::vector<MediaUse> uses;
    uses.reserve(assets.size());
    for (const Uuid& id : assets) {
        MediaUse use{id, {}, 0, nullptr};
        if (auto runtime = media.runtimes.find(id); runtime != media.runtimes.end() && runtime->second) {
            use.runtime = runtime->second;
            if (runtime->second->reversedAudio) use.reversedSound = runtime->second->reversedAudio->asset.get();
        }
        if (auto still = media.stills.find(id); still != media.stills.end()) use.still = still->second.cacheKey();
        uses.push_back(std::move(use));
    }
    return uses;
}

bool sameMedia(const std::vector<MediaUse>& uses, MediaStore& media) {
    for (const MediaUse& use : uses) {
        const MediaRuntime* runtime = nullptr;
        const void* reversedSound = nullptr;
        if (auto found = media.runtimes.find(use.asset); found != media.runtimes.end() && found->second) {
            runtime = found->second.get();
            if (runtime->reversedAudio) reversedSound = runtime->reversedAudio->asset.get();
        }
        std::int64_t still = 0;
        if (auto found = media.stills.find(use.asset); found != media.stills.end()) still = found->second.cacheKey();
        if (use.runtime.lock().get() != runtime || use.reversedSound != reversedSound || use.still != still) return false;
    }
    return true;
}

// The part a previous build made for the track, when it can be taken over as it is.
Part* reusablePart(std::map<Uuid, Part>& parts, const Track& track, const std::vector<const Clip*>& clips,
                   std::int32_t firstID, MediaStore& media) {
    auto found = parts.find(track.id);
    if (found == parts.end()) return nullptr;
    Part& part = found->second;
    if (!part.reusable || part.firstID != firstID || !(part.track == track) || part.clips != clips) return nullptr;
    return sameMedia(part.media, media) ? &part : nullptr;
}

// The part a previous build made for the video track, when the placement of its unchanged clips can be
// taken over (the same track with the same ids, placed with the same media).
const Part* resumablePart(const std::map<Uuid, Part>& parts, const Track& track, std::int32_t firstID, MediaStore& media) {
    auto found = parts.find(track.id);
    if (found == parts.end()) return nullptr;
    const Part& part = found->second;
    if (!part.reusable || part.firstID != firstID || !(part.track == track)) return nullptr;
    return sameMedia(part.media, media) ? &part : nullptr;
}

// Adds copies of the part's composition tracks to the composition (their ids follow on from the
// composition's last).
void addTracks(const Part& part, av::Composition& composition, av::TrackType type) {
    for (const av::CompositionTrack& track : part.tracks) *composition.addTrack(type) = track;
}

// The composition tracks made since the composition had `before` of them.
std::vector<av::CompositionTrack> tracksSince(const av::Composition& composition, std::size_t before) {
    return {composition.tracks().begin() + static_cast<std::ptrdiff_t>(before), composition.tracks().end()};
}

std::int32_t nextTrackID(const av::Composition& composition) {
    return static_cast<std::int32_t>(composition.tracks().size()) + 1;
}

// The cubes of the grades one build meets, each asked for once: clips often share a grade, and asking
// for a grade with a LUT file's look checks the file. Clips met one after another mostly have the grade
// of the one before, which is compared before the grade is hashed.
class BuildCubes {
public:
    std::shared_ptr<const GradeCube> operator()(const std::optional<ColorGrade>& grade) {
        if (!grade) return GradeCubeCache::shared().cubeData(grade);
        if (last_ && last_->first == *grade) return last_->second;
        auto found = known_.find(*grade);
        if (found == known_.end()) found = known_.emplace(*grade, GradeCubeCache::shared().cubeData(grade)).first;
        last_ = &*found;
        return found->second;
    }

private:
    using Known = std::unordered_map<ColorGrade, std::shared_ptr<const GradeCube>, ValueHash<ColorGrade>>;
    Known known_;
    const Known::value_type* last_ = nullptr;  // stays valid: an unordered map's entries never move
};

struct PictureContext {
    const Project& project;
    MediaStore& media;
    const Canvas& canvas;
    std::int64_t longSide;
    const TransitionNeighbours& neighbours;
    av::Composition& composition;
    BuildCubes& cubes;
};

using Step = TimelineBuildCache::Step;
using LaneMark = TimelineBuildCache::LaneMark;
using Run = RenderLayers::Run;

// The first `count` layers of the runs.
std::vector<Run> leadingRuns(const std::vector<Run>& runs, std::size_t count) {
    std::vector<Run> lead;
    for (const Run& run : runs) {
        if (count == 0) break;
        const std::size_t n = std::min(count, run.size());
        lead.push_back({run.layers, run.from, run.from + n});
        count -= n;
    }
    return lead;
}

// Gives layer `index` of the runs the cube; a run whose layer changes becomes a copy of its own first, as
// the layers it shares belong to earlier builds too.
void setCube(std::vector<Run>& runs, std::size_t index, std::shared_ptr<const GradeCube> cube) {
    for (Run& run : runs) {
        if (index >= run.size()) {
            index -= run.size();
            continue;
        }
        if (run[index].cube == cube) return;
        auto copy = std::make_shared<std::vector<RenderLayer>>(run.layers->begin() + static_cast<std::ptrdiff_t>(run.from),
                                                               run.layers->begin() + static_cast<std::ptrdiff_t>(run.to));
        (*copy)[index].cube = std::move(cube);
        run = {std::move(copy), 0, run.size()};
        return;
    }
}

// Past this many runs a track's layers are gathered into one (each edit adds a run to its track).
constexpr std::size_t mostRuns = 8;

void appendRun(std::vector<Run>& runs, std::vector<RenderLayer> layers) {
    if (layers.empty()) return;
    const std::size_t n = layers.size();
    runs.push_back({std::make_shared<const std::vector<RenderLayer>>(std::move(layers)), 0, n});
    if (runs.size() <= mostRuns) return;
    std::vector<RenderLayer> all;
    for (const Run& run : runs)
        all.insert(all.end(), run.layers->begin() + static_cast<std::ptrdiff_t>(run.from),
                   run.layers->begin() + static_cast<std::ptrdiff_t>(run.to));
    const std::size_t total = all.size();
    runs = {{std::make_shared<const std::vector<RenderLayer>>(std::move(all)), 0, total}};
}

// How far the previous placement of the track (clips in start order) holds for these clips: the count
// of leading clips that are the very same values with the very same transition neighbours. `before` and
// `after` get the neighbours of each clip looked at.
std::size_t unchangedLead(const Part& previous, const std::vector<const Clip*>& clips, const TransitionNeighbours& neighbours,
                          std::vector<std::pair<const Clip*, const Clip*>>& found) {
    std::size_t k = 0;
    while (k < clips.size() && k + 1 < previous.steps.size()) {
        const Clip* clip = clips[k];
        const Step& step = previous.steps[k];
        if (step.clip != clip) break;
        const Clip* before = clip->kind == ClipKind::audio ? nullptr : neighbours.before(*clip);
        const Clip* after = clip->kind == ClipKind::audio ? nullptr : neighbours.after(*clip);
        found.emplace_back(before, after);
        if (before != step.before || after != step.after) break;
        ++k;
    }
    return k;
}

// Places one video track's clips (in project order): its render layers and lane ids (none for a
// hidden track, whose lanes stay in the composition) and its share of the signature. With the track's
// previous part, the clips its placement still holds for are taken over from it as they stood.
void placePictures(const PictureContext& context, const Track& track, std::vector<const Clip*> clips, Part& part,
                   const Part* previous, std::size_t& reusedClips, std::size_t& placedClips) {
    const Project& project = context.project;
    MediaStore& media = context.media;
    const Canvas& canvas = context.canvas;
    av::Composition& composition = context.composition;
    TimelineSignature signature;
    signature.add(track.id);
    std::size_t kept = 0;               // layers taken over from the previous placement (in part.layers)
    std::vector<RenderLayer> layers;    // the layers placed now
    std::vector<std::int32_t>& laneIDs = part.laneIDs;
    std::stable_sort(clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });
    const std::int32_t firstID = nextTrackID(composition);
    const bool stepped = !track.hidden;  // a hidden track's layers are dropped at the end

    Lanes lanes;
    std::size_t from = 0;
    std::vector<std::pair<const Clip*, const Clip*>> neighboursOf;  // of clips[i], where known
    neighboursOf.reserve(clips.size());
    if (previous && stepped && !previous->steps.empty()) from = unchangedLead(*previous, clips, context.neighbours, neighboursOf);
    if (from > 0) {
        const Step& at = previous->steps[from];
        // The composition tracks as they stood, in the order they were made.
        std::vector<const LaneMark*> made;
        for (std::size_t l = 0; l < at.lanes; ++l) {
            const LaneMark& mark = previous->laneMarks[at.lanesFrom + l];
            if (mark.track < 0) continue;
            const auto index = static_cast<std::size_t>(mark.track);
            if (made.size() <= index) made.resize(index + 1);
            made[index] = &mark;
        }
        std::vector<av::CompositionTrack*> tracks;
        for (std::size_t t = 0; t < made.size(); ++t) {
            av::CompositionTrack* added = composition.addTrack(av::TrackType::video);
            *added = previous->tracks[t].leading(made[t]->segments);
            tracks.push_back(added);
        }
        lanes.lanes.resize(at.lanes);
        for (std::size_t l = 0; l < at.lanes; ++l) {
            const LaneMark& mark = previous->laneMarks[at.lanesFrom + l];
            lanes.lanes[l].track = mark.track < 0 ? nullptr : tracks[static_cast<std::size_t>(mark.track)];
            lanes.lanes[l].writePosition = mark.writePosition;
        }
        part.layers = leadingRuns(previous->layers, at.layers);
        kept = at.layers;
        laneIDs.assign(previous->laneIDs.begin(), previous->laneIDs.begin() + static_cast<std::ptrdiff_t>(at.laneIDs));
        part.lutGraded.assign(previous->lutGraded.begin(), previous->lutGraded.begin() + static_cast<std::ptrdiff_t>(at.lutGraded));
        for (const auto& [index, clip] : part.lutGraded) setCube(part.layers, index, context.cubes(clip->grade));
        part.steps.assign(previous->steps.begin(), previous->steps.begin() + static_cast<std::ptrdiff_t>(from));
        part.laneMarks.assign(previous->laneMarks.begin(), previous->laneMarks.begin() + static_cast<std::ptrdiff_t>(at.lanesFrom));
        signature = at.signature;
    }
    if (stepped) part.steps.reserve(clips.size() + 1);
    auto mark = [&](const Clip* clip, const Clip* before, const Clip* after) {
        if (!stepped) return;
        Step step{clip, before, after, signature, kept + layers.size(), part.lutGraded.size(), laneIDs.size(), part.laneMarks.size(), lanes.lanes.size()};
        for (const Lanes::Lane& lane : lanes.lanes)
            part.laneMarks.push_back({lane.track ? lane.track->trackID() - firstID : -1, lane.writePosition,
                                      lane.track ? lane.track->segments().size() : 0});
        part.steps.push_back(std::move(step));
    };
    reusedClips += from;
    placedClips += clips.size() - from;

    for (std::size_t i = from; i < clips.size(); ++i) {
        const Clip& clip = *clips[i];
        const Clip* before = nullptr;
        const Clip* after = nullptr;
        if (i < neighboursOf.size()) {
            std::tie(before, after) = neighboursOf[i];
        } else if (clip.kind != ClipKind::audio) {
            before = context.neighbours.before(clip);
            after = context.neighbours.after(clip);
        }
        mark(&clip, before, after);
        const TransitionEdges edges = transitionEdges(project, clip, before, after);
        auto cube = context.cubes(clip.grade);
        auto layerOf = [&](RenderLayer::Source source, SourceColor color, std::optional<ScrubSource> scrub) {
            layers.push_back(RenderLayer::make(clip, std::move(source), cube, color, edges, std::move(scrub)));
            if (clip.grade && clip.grade->look && !GradeRecipe::forLook(*clip.grade->look))
                part.lutGraded.emplace_back(kept + layers.size() - 1, &clip);
        };

        switch (clip.kind) {
            case ClipKind::video: {
                if (!clip.assetID) break;
                auto found = media.runtimes.find(*clip.assetID);
                if (found == media.runtimes.end()) break;
                MediaRuntime& runtime = *found->second;
                if (clip.reversed.value_or(false)) {
                    auto frames = runtime.reverseFrames();
                    const MediaAsset* asset = lumivane::asset(project, clip.assetID);
                    if (!frames || !asset) break;
                    const Clip e = extended(clip, edges, false);
                    const SourceClock clock(e);
                    std::optional<ScrubSource> scrub;
                    if (runtime.sourceColor == SourceColor::standard)
                        scrub = ScrubSource{*clip.assetID, clock, asset->endSecond, runtime.pictureStart()};
                    layerOf(RenderLayer::Reversed{frames, runtime.orientation, context.longSide, clock, asset->endSecond,
                                                  runtime.pictureStart()},
                            runtime.sourceColor, std::move(scrub));
                    hashClip(e, media, signature);
                    break;
                }
                // Forward video of every encoding plays from the composition: its readers turn HLG
                // and PQ into BT.709 as they decode, and the compositor applies the log cube.
                if (!runtime.videoTrack) break;
                const Clip e = extended(clip, edges, true);
                Lanes::Lane* lane = lanes.pick(i, mediaTime(e.start), composition, laneIDs);
                if (!lane) break;
                const av::CompositionSource source{runtime.asset, *runtime.videoTrack};
                if (!insertClip(e, source, runtime.videoRange, runtime.pictureClockStart(), *lane->track,
                                lane->writePosition)) break;
                std::optional<ScrubSource> scrub;
                if (runtime.sourceColor == SourceColor::standard)
                    scrub = ScrubSource{*clip.assetID, SourceClock(e), std::nullopt, runtime.pictureStart()};
                layerOf(RenderLayer::Track{lane->track->trackID(), runtime.orientation}, runtime.sourceColor,
                        std::move(scrub));
                hashClip(e, media, signature);
                break;
            }
            case ClipKind::image: {
                if (!clip.assetID) break;
                auto still = media.stills.find(*clip.assetID);
                if (still == media.stills.end() || still->second.isNull()) break;
                QImage image = still->second.format() == QImage::Format_ARGB32_Premultiplied
                                   ? still->second
                                   : still->second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                const double sw = image.width(), sh = image.height();
                const double s = std::min(canvas.width / sw, canvas.height / sh);
                layerOf(RenderLayer::Image{image, (canvas.width - s * sw) / 2, (canvas.height - s * sh) / 2, s},
                        SourceColor::standard, std::nullopt);
                break;
            }
            case ClipKind::solid:
                layerOf(RenderLayer::Color{clip.color}, SourceColor::standard, std::nullopt);
                break;
            case ClipKind::text: {
                // Drawn when a frame shows it: a timeline of many long titles keeps none of their pictures.
                auto font = TextRenderer::titleFont(clip.text, canvas.height);
                if (!font) break;
                layerOf(RenderLayer::Title{clip.text, canvas.width, canvas.height, std::move(*font)},
                        SourceColor::standard, std::nullopt);
                break;
            }
            case ClipKind::audio:
                break;
        }
    }
    mark(nullptr, nullptr, nullptr);
    appendRun(part.layers, std::move(layers));
    if (track.hidden) {
        // Kept in the composition (so hiding keeps the signature), left out of the picture.
        part.layers.clear();
        laneIDs.clear();
        part.lutGraded.clear();
    }
    part.digest = signature.value();
}

using SoundStep = TimelineBuildCache::SoundStep;

// How far the previous placement of an audio track holds for its clips (in start order): the count of
// leading clips that are the very same values. With some, the track and its mix input are put back as
// they stood before the first other clip (into the composition and the sound), and the part gets the
// steps up to there; the placement carries on from the progress given.
std::pair<std::size_t, TimelineAudio::Progress> resumeSound(const Part* previous, const Uuid& track,
                                                            const std::vector<const Clip*>& sorted,
                                                            av::Composition& composition, TimelineAudio& sound, Part& part) {
    if (!previous) return {0, {}};
    const std::vector<SoundStep>& steps = previous->soundSteps;
    std::size_t from = 0;
    while (from < sorted.size() && from + 1 < steps.size() && steps[from].clip == sorted[from]) ++from;
    if (from == 0) return {0, {}};
    const SoundStep& at = steps[from];
    TimelineAudio::Progress progress;
    if (at.made) {
        if (previous->tracks.size() != 1 || !previous->input) return {0, {}};
        progress.track = composition.addTrack(av::TrackType::audio);
        *progress.track = previous->tracks.front().leading(at.segments);
        progress.input = sound.inputs.size();
        progress.writePosition = at.writePosition;
        sound.inputs.push_back(previous->input->leading(at.ramps));
        sound.audioTracks[track] = progress.track->trackID();
    }
    part.soundSteps.assign(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(from));
    return {from, progress};
}

}  // namespace

std::optional<BuiltTimeline> BuiltTimeline::build(const Project& project, MediaStore& media, const Parameters& p) {
    return build(project, media, p, nullptr);
}

std::optional<BuiltTimeline> BuiltTimeline::build(const Project& project, MediaStore& media, const Parameters& p,
                                                  TimelineBuildCache* cache) {
    const Canvas canvas = canvasFor(project, p);
    const double d = lumivane::duration(project);
    if (d <= 0) return std::nullopt;

    // What a cache may keep across builds: the parts of a build with the same settings.
    std::map<Uuid, Part> previousVideo, previousAudio;
    if (cache) {
        TimelineBuildCache::Key key{p.video,     p.audio,        p.live,         p.upscale,  p.renderWidth, p.renderHeight,
                                    p.reframe,   project.width,  project.height, project.fps, project.assets};
        if (cache->key_ == key) {
            previousVideo = std::move(cache->video_);
            previousAudio = std::move(cache->audio_);
        }
        *cache = TimelineBuildCache();
        cache->key_ = std::move(key);
    }
    std::size_t reused = 0, placed = 0, reusedClips = 0, placedClips = 0;

    auto composition = std::make_shared<av::Composition>();
    TimelineSignature signature;
    signature.add(static_cast<std::int64_t>(p.renderWidth));
    signature.add(static_cast<std::int64_t>(p.renderHeight));
    signature.add(project.fps);
    signature.add(static_cast<std::int64_t>(std::llround(d * 60000)));
    signature.addFlag(p.video);
    signature.addFlag(p.audio);

    // Every track's clips, in project order (one pass; projects have few tracks, and neighbouring clips
    // in the list are often on one track).
    std::vector<std::pair<Uuid, std::vector<const Clip*>>> clipsOn;
    {
        std::size_t last = 0;
        for (const Clip& clip : project.clips) {
            if (last >= clipsOn.size() || !sameID(clipsOn[last].first, clip.trackID)) {
                last = 0;
                while (last < clipsOn.size() && !sameID(clipsOn[last].first, clip.trackID)) ++last;
                if (last == clipsOn.size()) clipsOn.emplace_back(clip.trackID, std::vector<const Clip*>{});
            }
            clipsOn[last].second.push_back(&clip);
        }
    }
    auto clipsOf = [&](const Uuid& track) {
        for (const auto& [id, clips] : clipsOn)
            if (sameID(id, track)) return clips;
        return std::vector<const Clip*>{};
    };

    std::vector<Run> layers;
    std::vector<std::int32_t> laneIDs;
    const std::int64_t longSide = std::llround(std::max(canvas.width, canvas.height));
    BuildCubes cubes;
    if (p.video) {
        for (const Track& track : project.videoTracks) {
            if (track.hidden && !p.live) continue;
            std::vector<const Clip*> clips = clipsOf(track.id);
            const std::int32_t firstID = nextTrackID(*composition);
            Part* part = reusablePart(previousVideo, track, clips, firstID, media);
            Part made;
            if (part) {
                addTracks(*part, *composition, av::TrackType::video);
                ++reused;
            } else {
                const TransitionNeighbours neighbours(project, track.id);
                const std::size_t before = composition->tracks().size();
                const Part* previous = resumablePart(previousVideo, track, firstID, media);
                placePictures({project, media, canvas, longSide, neighbours, *composition, cubes}, track, clips, made, previous,
                              reusedClips, placedClips);
                made.track = track;
                made.firstID = firstID;
                if (cache) {
                    made.tracks = tracksSince(*composition, before);
                    made.media = mediaUses(clips, media);
                    made.clips = std::move(clips);
                }
                part = &made;
                ++placed;
            }
            signature.add(static_cast<std::int64_t>(part->digest));
            if (part != &made)
                for (const auto& [index, clip] : part->lutGraded) setCube(part->layers, index, cubes(clip->grade));
            layers.insert(layers.end(), part->layers.begin(), part->layers.end());
            laneIDs.insert(laneIDs.end(), part->laneIDs.begin(), part->laneIDs.end());
            if (cache) cache->video_[track.id] = std::move(*part);
        }
    }

    TimelineAudio sound;
    if (p.audio) {
        TimelineSignature trackSignature;
        bool waiting = false;  // a reversed sound that isn't ready yet
        TimelineAudio::Hooks hooks;
        hooks.sound = [&](const Uuid& id) -> std::optional<SoundSource> {
            auto found = media.runtimes.find(id);
            if (found == media.runtimes.end() || !found->second->audioTrack) return std::nullopt;
            return SoundSource{{found->second->asset, *found->second->audioTrack}, found->second->audioRange};
        };
        hooks.reversedSound = [&](const Uuid& id) -> std::optional<SoundSource> {
            auto reversed = media.reversedAudio(id);
            if (!reversed) {
                waiting = true;
                return std::nullopt;
            }
            return SoundSource{{reversed->asset, reversed->track}, reversed->range};
        };
        hooks.levels = waveformPeaks(media);
        hooks.insertClip = [](const Clip& clip, const SoundSource& source, av::CompositionTrack& track,
                              av::MediaTime& writePosition) {
            return insertClip(clip, source.media, source.range, track, writePosition);
        };
        hooks.hashTrack = [&](const Uuid& id) { trackSignature.add(id); };
        hooks.hashInteger = [&](std::int64_t v) { trackSignature.add(v); };
        hooks.hashClip = [&](const Clip& clip) { hashClip(clip, media, trackSignature); };

        for (const Track& track : project.audioTracks) {
            if (!TimelineAudio::placed(project, track, p.live)) continue;
            std::vector<const Clip*> clips = clipsOf(track.id);
            std::erase_if(clips, [](const Clip* c) { return c->kind != ClipKind::audio; });
            std::vector<SoundSpan> spans = TimelineAudio::duckSpans(project, track, hooks.levels);
            const std::int32_t firstID = nextTrackID(*composition);
            Part* part = reusablePart(previousAudio, track, clips, firstID, media);
            if (part && part->duckSpans != spans) part = nullptr;
            Part made;
            if (part) {
                addTracks(*part, *composition, av::TrackType::audio);
                if (part->input) {
                    sound.inputs.push_back(*part->input);
                    sound.audioTracks[track.id] = part->input->trackID();
                }
                ++reused;
            } else {
                const std::size_t before = composition->tracks().size();
                trackSignature = TimelineSignature();
                waiting = false;
                std::vector<const Clip*> sorted = clips;
                TimelineAudio::sortByStart(sorted);
                const Part* previous = resumablePart(previousAudio, track, firstID, media);
                if (previous && previous->duckSpans != spans) previous = nullptr;
                const auto [from, progress] = resumeSound(previous, track.id, sorted, *composition, sound, made);
                if (from > 0) trackSignature = previous->soundSteps[from].signature;
                reusedClips += from;
                placedClips += sorted.size() - from;
                auto step = [&](std::size_t i, const TimelineAudio::Progress& at) {
                    if (!cache) return;
                    const bool placing = at.track != nullptr;
                    made.soundSteps.push_back({i < sorted.size() ? sorted[i] : nullptr, trackSignature, placing,
                                               placing ? at.track->segments().size() : 0,
                                               placing ? sound.inputs[at.input].volumeRamps().size() : 0, at.writePosition});
                };
                sound.placeSorted(project, track, sorted, spans, *composition, hooks, from, progress, step);
                made.digest = trackSignature.value();
                if (cache) {
                    made.track = track;
                    made.firstID = firstID;
                    made.tracks = tracksSince(*composition, before);
                    if (!made.tracks.empty()) made.input = sound.inputs.back();
                    made.media = mediaUses(clips, media);
                    made.clips = std::move(clips);
                    made.duckSpans = std::move(spans);
                    made.reusable = !waiting;
                }
                part = &made;
                ++placed;
            }
            signature.add(static_cast<std::int64_t>(part->digest));
            if (cache) cache->audio_[track.id] = std::move(*part);
        }
    }
    if (cache) {
        cache->clips_ = project.clips;
        cache->reused_ = reused;
        cache->placed_ = placed;
        cache->reusedClips_ = reusedClips;
        cache->placedClips_ = placedClips;
    }

    std::vector<CaptionLayer> captions;
    if (p.video && project.captions && !project.captions->hidden)
        captions = CaptionRenderer::layers(p.captionBlocks, project.captions->style);

    const av::MediaTime length = std::max(composition->duration(), mediaTime(d));
    auto instruction = std::make_shared<TimelineInstruction>(
        av::MediaTimeRange{av::MediaTime{0, av::compositionTimescale}, length}, RenderLayers(layers), std::move(laneIDs),
        std::move(captions), p.upscale, canvas.width, canvas.height, canvas.offsetX, canvas.offsetY);

    BuiltTimeline built;
    built.composition = composition;
    built.videoComposition.compositor = std::make_shared<TimelineCompositor>();
    built.videoComposition.instruction = std::move(instruction);
    built.videoComposition.frameDuration = frameDuration(project.fps);
    built.videoComposition.renderWidth = p.renderWidth;
    built.videoComposition.renderHeight = p.renderHeight;
    if (auto mix = sound.mix()) built.audioMix = std::make_shared<const av::AudioMix>(std::move(*mix));
    built.duration = d;
    built.signature = signature.value();
    built.hasAudio = built.audioMix != nullptr;
    built.audioTracks = std::move(sound.audioTracks);
    return built;
}

double BuiltTimeline::length() const {
    const auto& in = videoComposition.instruction;
    return in ? in->timeRange.duration.seconds() : duration;
}

std::unique_ptr<av::CompositionFrameSource> BuiltTimeline::makeFrameSource(bool forStills, std::int64_t planesPast,
                                                                          bool oneAtATime) const {
    const TimelineInstruction& in = instruction();
    av::CompositionFrameSource::Options options;
    options.readAhead = !forStills && !oneAtATime;
    options.keepPictures = !oneAtATime;
    options.decoderThreads = forStills ? 2 : 0;
    options.convertInBands = !forStills;
    options.planesPast = planesPast;
    options.sourceLimit = static_cast<int>(std::llround(std::max(in.canvasWidth, in.canvasHeight)));
    return std::make_unique<av::CompositionFrameSource>(composition, videoComposition, options);
}

}  // namespace lumivane
