/*
 * Plays a project's timeline: load() builds a sound composition for the audio stream and a picture
 * item for a player, and frameForDisplay() gives out the frames to show. Two players trade places:
 * the spare is sought and prerolled ahead, either for the next lap of a loop or for a changed
 * timeline during playback, and performSwap() exchanges them once the host time in swapAt_ is
 * reached. Raising priming_ makes callbacks of an earlier preparation return without effect, and
 * the weak pointer to alive_ does the same after destruction. Seeks, scrub pictures and stills
 * take numbers from the one counter asks_, which lets an older picture be refused once a newer one
 * is shown.
 */
#include "playback/PlaybackEngine.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "media/MediaStore.h"
#include "media/ScrubCache.h"
#include "platform/audio/PlaybackTuning.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "render/BuiltTimeline.h"
#include "render/TimelineCompositor.h"

namespace lumivane {

namespace {

// A picture as the compositor takes it: premultiplied BGRA (QImage's premultiplied ARGB32 in memory
// on a little-endian machine).
av::VideoFrame frameFromImage(const QImage& image, double time = 0) {
    // The frame's rows are packed at width × 4 bytes (1920 pixels give 7680), while a QImage has a
    // row stride of its own. The copy therefore goes line by line through constScanLine rather
    // than as one block.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    av::VideoFrame frame;
    frame.time = time;
    frame.width = argb.width();
    frame.height = argb.height();
    frame.bytesPerLine = argb.width() * 4;
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(frame.bytesPerLine) * frame.height);
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(frame.pixels->data() + static_cast<std::size_t>(y) * frame.bytesPerLine, argb.constScanLine(y),
                    static_cast<std::size_t>(frame.bytesPerLine));
    return frame;
}

// The still fitted into the render size over black: turned upright, scaled to fit, centred.
av::VideoFrame stillFrame(const QImage& image, ImageOrientation orientation, double width, double height, double time) {
    QTransform turn;
    switch (orientation) {
        case ImageOrientation::up: break;
        case ImageOrientation::down: turn.rotate(180); break;
        case ImageOrientation::right: turn.rotate(90); break;
        case ImageOrientation::left: turn.rotate(-90); break;
    }
    // A quarter turn exchanges width and height, so the fit below measures the turned picture, not
    // the one passed in.
    const QImage upright = orientation == ImageOrientation::up ? image : image.transformed(turn);
    const int W = std::max(1, static_cast<int>(std::lround(width))), H = std::max(1, static_cast<int>(std::lround(height)));
    QImage canvas(W, H, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    const double w = upright.width(), h = upright.height();
    // The smaller ratio keeps the whole picture visible. A 4000×3000 still in 1920×1080 has ratios
    // 0.48 and 0.36; 0.36 gives 1440×1080, placed 240 pixels from the left with black on both
    // sides.
    const double scale = std::min(W / w, H / h);
    const QRectF target((W - w * scale) * 0.5, (H - h * scale) * 0.5, w * scale, h * scale);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, upright);
    painter.end();
    return frameFromImage(canvas, time);
}

// Seconds between the playhead and the point where a prepared spare may take over. It grows with
// prep, the time a preparation took, and never falls below handoffLeadMin, so one very quick
// preparation doesn't leave the next without room.
double handoffLead(double prep) {
    return std::max(prep * tuning::handoffLeadFactor + tuning::handoffLeadExtra, tuning::handoffLeadMin);
}

}  // namespace

// The long side given here stays the ceiling for setLongSide() from then on. Both players and a
// device made here work from clock_, which is what lets sound and picture be started at a common
// host time.
PlaybackEngine::PlaybackEngine(std::function<double()> hostTime, QObject* parent, std::shared_ptr<AudioDevice> device,
                               LoadOptions options)
    : QObject(parent), clock_(hostTime ? HostClock(std::move(hostTime)) : HostClock()), device_(std::move(device)),
      options_(options), largestLongSide_(options.longSide), handoffPrep_(tuning::handoffPrepStart) {
    if (!device_) device_ = AudioDevice::forClock(clock_);
    player_ = makePlayer();
    audio_ = std::make_unique<AudioStream>(device_);
    spare_ = makePlayer();
    scrubQueue_ = DispatchQueue::serial("lumivane.scrub");
}

bool PlaybackEngine::setLongSide(double longSide) {
    // A NaN passes through the clamp and is refused by the isfinite test, as is an infinite size.
    // True means the size changed, but nothing is rebuilt here: the next load() finds no signature
    // to match and makes a new item.
    const double side = std::clamp(longSide, 2.0, largestLongSide_);
    if (!std::isfinite(longSide) || side == options_.longSide) return false;
    options_.longSide = side;
    // The same timeline at another size is a new item: its readers decode at the new size.
    signature_.reset();
    return true;
}

// Callbacks still waiting on the main thread hold only a weak pointer to alive_; once this object
// is gone it no longer locks and they do nothing.
PlaybackEngine::~PlaybackEngine() {
    *alive_ = false;
    scrubQueue_.reset();  // lets a scrub render finish; its result is dropped
}

std::unique_ptr<av::Player> PlaybackEngine::makePlayer() {
    auto player = std::make_unique<av::Player>(clock_);
    std::weak_ptr<bool> alive = alive_;
    // Each player gets the same handler because players change roles at a swap. itemDidEnd() sorts
    // out whose end counts by comparing the item with that of the current player.
    player->onItemEnd = [this, alive](const std::shared_ptr<av::PlayerItem>& item) {
        if (alive.lock()) itemDidEnd(item);
    };
    return player;
}

void PlaybackEngine::later(double delay, std::function<void()> fn) {
    std::weak_ptr<bool> alive = alive_;
    auto run = [alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    };
    // Rounded up to whole milliseconds, so a positive delay is not cut to nothing: 0.0004 s waits
    // 1 ms. A delay of zero or less goes through runOnMain without a timer.
    if (delay <= 0)
        runOnMain(std::move(run));
    else
        runOnMainAfter(std::chrono::milliseconds(static_cast<long>(std::ceil(delay * 1000))), std::move(run));
}

// The latest time allowed lies half a frame before the end, inside the last frame: 10 s at 30 fps
// gives about 9.983. NaN becomes 0, and so does everything on an empty timeline, where the upper
// limit is negative.
double PlaybackEngine::clamp(double time) const {
    if (std::isnan(time)) return 0;
    const double upper = duration_ - 0.5 / fps_;
    return std::max(std::min(time, upper), 0.0);
}

// --- Loading ------------------------------------------------------------------------------------------

std::map<Uuid, AudioStream::TrackSound> PlaybackEngine::laneTable(const Project& project, const MediaStore& media,
                                                                   const std::map<Uuid, std::int32_t>& audioTracks) {
    std::map<Uuid, AudioStream::TrackSound> table;
    for (const auto& [trackID, number] : audioTracks) {
        std::map<double, double> totals;  // rate → seconds of clips
        for (const Clip& clip : project.clips) {
            if (clip.trackID != trackID || clip.kind != ClipKind::audio || !clip.assetID) continue;
            auto runtime = media.runtimes.find(*clip.assetID);
            if (runtime == media.runtimes.end() || !runtime->second || !(runtime->second->audioRate > 0)) continue;
            totals[runtime->second->audioRate] += clip.duration;
        }
        // Each track gets the rate that covers most of its clip time: 12 s at 44100 and 5 s at
        // 48000 give 44100. Rates are visited in rising order and only a larger total replaces the
        // choice, so a tie goes to the lower rate. A track with no usable clip ends with rate 0
        // and takes the fallback.
        double rate = 0, most = -1;
        for (const auto& [r, seconds] : totals)
            if (seconds > most) {
                most = seconds;
                rate = r;
            }
        if (!(rate >= 8000 && rate <= 192000)) rate = tuning::fallbackRate;
        table[trackID] = {number, rate};
    }
    // Tracks without a number in the composition still get an entry, with number 0, so the table
    // covers every audio track of the project.
    for (const Track& track : project.audioTracks)
        if (!table.count(track.id)) table[track.id] = {0, tuning::fallbackRate};
    return table;
}

// Sound and picture are built separately, so an edit that touches one needn't disturb the other:
// audioKey_ decides whether the stream is updated, signature_ whether the player needs a new item.
// With a new item, a playing player tries a hand-off first and otherwise has the item installed
// directly.
void PlaybackEngine::load(const Project& project, MediaStore& media, double time) {
    // Paused, whatever this load makes is sought and composed afresh: frames still being composed for
    // the old timeline are dropped first, so that they don't hold up the build's own work (a new grade's
    // cube bakes on the same workers).
    if (player_->rate() == 0 && !isSeeking_ && player_->currentItem()) player_->currentItem()->restart();
    loaded_ = project;
    fps_ = project.fps > 0 ? project.fps : 30;
    const double d = lumivane::duration(project);
    const std::vector<CaptionBlock> captions = captionBlocks ? captionBlocks(project) : std::vector<CaptionBlock>{};

    // The sound: live, built with every track in (mute and solo are the stream's business).
    std::optional<BuiltTimeline> sound;
    if (d > 0) {
        BuiltTimeline::Parameters p;
        p.video = false;
        p.audio = true;
        p.renderWidth = p.renderHeight = 16;
        p.live = options_.live;
        sound = BuiltTimeline::build(project, media, p, &soundBuild_);
    }
    AudioKey key;
    if (sound) key.signature = sound->signature;
    key.clips = project.clips;  // shares the clips: comparing unchanged ones is one pointer each
    key.clips.removeIf([](const Clip& c) { return c.kind != ClipKind::audio; });
    key.duration = d;
    // Without ducking, mute and solo are blanked in the key: toggling them leaves it equal, and
    // the change reaches the stream through setAudible() below. Once any track ducks, the flags
    // stay in the key, so a toggle also sends the stream a fresh mix.
    const bool ducking = project.audioTracks.find([](const Track& t) { return t.duckUnder.has_value(); }) != nullptr;
    for (Track track : project.audioTracks) {
        if (!ducking) track.muted = track.solo = false;
        key.tracks.push_back(track);
    }
    if (key != audioKey_) {
        audioKey_ = key;
        std::map<Uuid, std::int32_t> numbers = sound ? sound->audioTracks : std::map<Uuid, std::int32_t>{};
        std::vector<Uuid> tracks;
        tracks.reserve(project.audioTracks.size());
        for (const Track& track : project.audioTracks) tracks.push_back(track.id);
        // A sound build that took every track over placed the same clips from the same media: the
        // lanes' rates stand (a change of length alone, say).
        const bool sameLanes = sound && soundBuild_.placedTracks() == 0 && numbers == laneNumbers_ && tracks == laneTracks_;
        if (!sameLanes) {
            laneTable_ = laneTable(project, media, numbers);
            laneNumbers_ = std::move(numbers);
            laneTracks_ = std::move(tracks);
        }
        audio_->update(sound && sound->hasAudio ? sound->composition : nullptr, sound ? sound->audioMix : nullptr,
                       laneTable_, d);
    }
    // Outside the key test on purpose, since a mute or solo change often leaves the key as it was.
    setAudible(audibleTracks(project));

    // The pictures.
    std::optional<BuiltTimeline> picture;
    if (d > 0) {
        BuiltTimeline::Parameters p;
        const auto [w, h] = playbackRenderSize(project, options_.longSide);
        p.renderWidth = w;
        p.renderHeight = h;
        p.live = options_.live;
        p.captionBlocks = captions;
        picture = BuiltTimeline::build(project, media, p, &pictureBuild_);
    }
    if (!picture) {
        // Nothing left to play: the player stops with the timeline (its sound, a retiring player and a
        // start owed to a landing seek with it), so the next load comes in paused, as the editor shows.
        handingOff_ = false;
        // This and handingOff_ must be cleared before pause(), which calls completeHandoff() and
        // cancelScheduledSwap(). With a hand-off still marked, pause() would install the spare's
        // item just as the timeline is being emptied.
        swapAt_.reset();
        pause();
        player_->replaceCurrentItem(nullptr);
        videoOutput_.reset();
        resetSpare();
        signature_.reset();
        isSeeking_ = false;
        duration_ = 0;
        emit loaded();
        return;
    }
    // Set before any of the paths below, because clamp() and beginHandoff() take the end of the
    // timeline from here. instruction_ and renderSize_ are replaced at once too, so scrub pictures
    // and stills use the new look even where the player keeps its item.
    duration_ = picture->duration;
    instruction_ = std::dynamic_pointer_cast<const TimelineInstruction>(picture->videoComposition.instruction);
    renderSize_ = {picture->videoComposition.renderWidth, picture->videoComposition.renderHeight};
    const std::uint64_t newSignature = picture->signature;

    // A new look for the same timeline. A playing player, and a spare (not on screen yet), play out the
    // frames they have made in the old one: made again, they would send the readers back to read from a
    // keyframe, and the picture would wait for them.
    using Composed = av::PlayerItem::Composed;
    if (handingOff_) {
        if (spareSignature_ == newSignature && spare_->currentItem()) {
            spare_->currentItem()->setVideoComposition(picture->videoComposition, Composed::keep);
            emit loaded();
            return;
        }
        // The timeline changed again during the hand-off, so the prepared item is out of date. If
        // the change led back to what the player already plays, the next test matches and the
        // player just goes on; otherwise a new hand-off can begin.
        handingOff_ = false;
        swapAt_.reset();
        resetSpare();
    }
    if (signature_ == newSignature && player_->currentItem()) {
        // Paused with no seek in flight, the seek below asks for the frame: asked for twice, it would be
        // composed twice.
        const bool seekFollows = player_->rate() == 0 && !isSeeking_;
        // Three cases: a playing player keeps its composed frames, a paused one drops them because
        // refresh() below asks again, and one with a seek in flight has them remade.
        player_->currentItem()->setVideoComposition(
            picture->videoComposition, player_->rate() != 0 ? Composed::keep : seekFollows ? Composed::drop : Composed::remake);
        if (spareSignature_ == signature_ && spare_->currentItem())
            spare_->currentItem()->setVideoComposition(picture->videoComposition, Composed::keep);
        if (player_->rate() == 0) refresh(time);
        emit loaded();
        return;
    }

    av::CompositionFrameSource::Options options;
    options.sourceLimit = static_cast<int>(std::llround(std::max(picture->instruction().canvasWidth,
                                                                  picture->instruction().canvasHeight)));
    auto item = av::PlayerItem::make(picture->composition, picture->videoComposition, options);
    if (loopSpan_) item->setForwardPlaybackEnd(loopSpan_->upper);

    // False when the playhead is too near the end or has no finite time; the new item then
    // replaces the current one directly.
    if (player_->rate() != 0 && beginHandoff(item, newSignature)) {
        emit loaded();
        return;
    }
    // The item it replaces goes now: the new one reads on with its open readers where the files are
    // unchanged, rather than open, probe and seek every file at the playhead again. (A hand-off above
    // leaves them to the item still playing.)
    if (const auto current = player_->currentItem()) item->takeReadersFrom(*current);
    installItem(item, item, newSignature, time);
    emit loaded();
}

// Puts an item on the current player and seeks it exactly to time. A landing of the old item's
// seek is ignored afterwards, because seekLanded() compares items. The rate is read before
// anything changes: a playing player goes on, a paused one stays paused. The loop spare is primed
// last, since it copies the composition and signature of the item installed here.
void PlaybackEngine::installItem(std::shared_ptr<av::PlayerItem> item, std::shared_ptr<av::PlayerItem> output,
                                 std::optional<std::uint64_t> signature, double time) {
    const double rate = player_->rate();
    dropRetiring();
    resetSpare();
    player_->replaceCurrentItem(std::move(item));
    videoOutput_ = std::move(output);
    signature_ = signature;
    isSeeking_ = false;
    exactSeekTo(time);
    if (rate != 0) {
        // Keeps playing from the new item at once; the picture joins the sound when the seek lands.
        player_->setRate(1.0);
        afterSeek_ = AfterSeek::pictureToSound;
    }
    if (loopSpan_) primeLoopSpare();
}

// Asks for the frame again even when the time is unchanged, as after a new look. A seek in flight
// isn't interrupted: refreshPending_ makes seekLanded() issue another one. exactWanted_ is left
// alone, so the accuracy of the last request still holds.
void PlaybackEngine::refresh(double time) {
    targetTime_ = clamp(time);
    if (isSeeking_)
        refreshPending_ = true;
    else
        issueSeek();
}

void PlaybackEngine::resetSpare() {
    // Makes polls, seeks and prerolls still under way for the old spare item return without
    // effect; otherwise a late preroll could mark an emptied spare as ready.
    ++priming_;
    spareReady_ = false;
    if (swapAt_) {
        spare_->pause();
        swapAt_.reset();
    }
    spare_->replaceCurrentItem(nullptr);
    spareOutput_.reset();
    spareSignature_.reset();
}

void PlaybackEngine::dropRetiring() {
    if (!retiring_) return;
    retiring_->player->pause();
    retiring_->player->replaceCurrentItem(nullptr);
    retiring_.reset();
}

// --- Hand-off -----------------------------------------------------------------------------------------

bool PlaybackEngine::beginHandoff(std::shared_ptr<av::PlayerItem> item, std::uint64_t signature) {
    // The current player goes on with the old item while the spare gets the new one, sought to a
    // point ahead of the playhead. From there prepareHandoff() waits for that seek,
    // handoffAttempt() sets the start time and performSwap() makes the exchange. Where this fails
    // on the way, completeHandoff() installs the item directly.
    if (swapAt_) {
        swapAt_.reset();
        spare_->pause();
    }
    const double t = player_->currentTime();
    if (!std::isfinite(t)) return false;
    const double end = loopSpan_ ? std::min(duration_, loopSpan_->upper) : duration_;
    if (!(end - t > tuning::handoffMinRemaining)) return false;
    ++priming_;
    spareReady_ = false;
    spare_->pause();
    spare_->replaceCurrentItem(item);
    const double lead = handoffLead(handoffPrep_);
    spare_->seek(t + lead + tuning::handoffSeekExtra, 0, 0, nullptr);
    handoffBegan_ = hostNow();
    spareOutput_ = item;
    spareSignature_ = signature;
    handingOff_ = true;
    prepareHandoff(item, priming_, end, 0);
    return true;
}

// Polls on the main thread until the spare stands ready with this very item. After handoffPolls
// tries it gives up waiting, and the item is installed at the playhead instead. A raised priming_
// ends the chain of polls silently.
void PlaybackEngine::prepareHandoff(std::shared_ptr<av::PlayerItem> item, std::uint64_t generation, double end, int polls) {
    if (priming_ != generation) return;
    // Ready once its first seek has landed: its readers have read from the keyframe before the playhead
    // and stand there, and what follows reads on from there. Sought again before, they would read that
    // stretch a second time.
    if (!spare_->isReadyToPlay() || spare_->currentItem() != item || spare_->isSeeking()) {
        if (polls >= tuning::handoffPolls) {
            completeHandoff();
            return;
        }
        later(tuning::handoffPollInterval, [this, item, generation, end, polls] { prepareHandoff(item, generation, end, polls + 1); });
        return;
    }
    handoffAttempt(generation, end, handoffLead(handoffPrep_), 0);
}

// Tries to start the spare at item time at, at the same host time at which the player will get
// there. If preparation took so long that this moment is too close or past, the next attempt
// doubles the lead: 0.4 s becomes 0.8 s, then 1.6 s.
void PlaybackEngine::handoffAttempt(std::uint64_t generation, double end, double lead, int attempts) {
    if (priming_ != generation) return;
    if (!spare_->currentItem() || player_->rate() == 0) {
        completeHandoff();
        return;
    }
    const double t = player_->currentTime();
    // Leaves at least 0.1 s to play after the swap. With the end at 10, the playhead at 9.2 and a
    // lead of 0.8, 9.9 is not above 10.0, so the item is installed directly.
    if (!(end - 0.1 > t + lead)) {
        completeHandoff();
        return;
    }
    // The first attempt starts the spare where its first seek put it while that still lies far enough
    // ahead; the time it needed is then the whole preparation's, from the hand-off's beginning.
    const double standing = spare_->currentTime();
    const bool stays = attempts == 0 && standing >= t + lead && end - 0.1 > standing;
    const double at = stays ? standing : t + lead;
    const double t0 = stays ? handoffBegan_ : hostNow();
    std::weak_ptr<bool> alive = alive_;
    auto start = [this, alive, generation, end, lead, attempts, t0, at](bool prerolled) {
        if (!alive.lock() || priming_ != generation) return;
        if (!prerolled || player_->rate() == 0) {
            completeHandoff();
            return;
        }
        // The measured time, capped, sets the lead of the next hand-off, so leads follow how long
        // preparation really takes for this material.
        handoffPrep_ = std::min(hostNow() - t0, tuning::handoffPrepCap);
        const auto mapped = player_->hostTime(at);
        const double now = hostNow();
        // Where the player can't map the item time, the distance is counted from now: at 12.0 with
        // the playhead at 11.4 means 0.6 s ahead.
        const double h = mapped ? *mapped : now + (at - player_->currentTime());
        if (std::isfinite(h) && h - now > tuning::handoffMinAhead) {
            spare_->setRate(1.0, at, h);
            // From here the spare is due to run beside the player until the swap. Without a loop,
            // tick() returns before looking at this time, so frameForDisplay() is what carries the
            // swap out.
            swapAt_ = h;
            return;
        }
        if (attempts + 1 < tuning::handoffAttempts) {
            handoffAttempt(generation, end, lead * 2, attempts + 1);
            return;
        }
        completeHandoff();
    };
    if (stays) {
        spare_->preroll(std::move(start));
        return;
    }
    spare_->seek(at, 0, 0, [this, alive, generation, start = std::move(start)](bool seeked) mutable {
        if (!alive.lock() || priming_ != generation) return;
        if (!seeked) {
            completeHandoff();
            return;
        }
        spare_->preroll(std::move(start));
    });
}

// Ends a hand-off early by moving the prepared item to the current player, at that player's time.
// It does nothing when no hand-off is under way, so pause() can call it unconditionally. Item,
// output and signature are taken into locals first because the spare is emptied before
// installItem() runs.
void PlaybackEngine::completeHandoff() {
    if (!handingOff_ || !spare_->currentItem() || !spareOutput_ || !spareSignature_) return;
    double t = player_->currentTime();
    if (!std::isfinite(t)) t = targetTime_;
    handingOff_ = false;
    ++priming_;
    swapAt_.reset();
    spare_->pause();
    auto item = spare_->currentItem();
    auto output = spareOutput_;
    const auto signature = spareSignature_;
    spare_->replaceCurrentItem(nullptr);
    spareOutput_.reset();
    spareSignature_.reset();
    installItem(std::move(item), std::move(output), signature, t);
}

// Serves both kinds of swap, told apart by handingOff_. After a hand-off the old player is kept as
// retiring_ for a while and a new spare is made; after a loop wrap the two players just change
// places and the old one is primed for the next lap. The audio stream isn't touched in either
// case.
void PlaybackEngine::performSwap() {
    if (!swapAt_) return;
    swapAt_.reset();
    const bool handoff = handingOff_;
    handingOff_ = false;
    if (handoff) {
        isSeeking_ = false;
        std::swap(player_, spare_);  // the spare becomes the player
        std::swap(videoOutput_, spareOutput_);
        std::swap(signature_, spareSignature_);
        dropRetiring();
        // The old player's output was swapped into spareOutput_ above. frameForDisplay() can go on
        // showing its frames until the new player gives its first or the hold time runs out, which
        // bridges the gap between them.
        retiring_ = Retiring{std::move(spare_), spareOutput_, hostNow() + tuning::retireHold};
        spare_ = makePlayer();
        spareOutput_.reset();
        spareSignature_.reset();
        if (loopSpan_) primeLoopSpare();
        return;
    }
    wrapped_ = true;
    std::swap(player_, spare_);
    std::swap(videoOutput_, spareOutput_);
    std::swap(signature_, spareSignature_);
    isSeeking_ = false;
    spare_->pause();
    primeLoopSpare();
}

void PlaybackEngine::itemDidEnd(const std::shared_ptr<av::PlayerItem>& item) {
    // Ends reported by the spare or a retiring player are not the end of playback.
    if (item != player_->currentItem()) return;
    if (!loopSpan_ || (!spareReady_ && !swapAt_)) {
        audio_->stop();
        if (onEnded) onEnded();
        return;
    }
    // The loop's end came before tick() had scheduled the swap: the ready spare is started now and
    // swapped in at once.
    if (!swapAt_) scheduleSwap(0);
    performSwap();
}

// --- Transport ----------------------------------------------------------------------------------------

void PlaybackEngine::exactSeekTo(double time) {
    // Unlike seek(), this doesn't wait for a seek in flight and leaves the spare alone;
    // installItem() has just put in a new item and reset the spare.
    targetTime_ = clamp(time);
    exactWanted_ = true;
    issueSeek();
}

void PlaybackEngine::cancelScheduledSwap() {
    if (!swapAt_) return;
    swapAt_.reset();
    spare_->pause();
    // A started spare may have left the loop's beginning, so it must be sought and prerolled
    // again. In a hand-off the spare holds the new timeline instead and mustn't be primed for the
    // loop.
    if (loopSpan_ && !handingOff_) primeLoopSpare();
}

void PlaybackEngine::seek(double time, bool exact) {
    targetTime_ = clamp(time);
    exactWanted_ = exact;
    cancelScheduledSwap();
    // While a seek is in flight only the wish is recorded, and seekLanded() issues the latest one.
    // Requests for 1.0, 1.2 and 1.5 s made during the first seek lead to two seeks, to 1.0 and
    // 1.5.
    if (player_->currentItem() && !isSeeking_) issueSeek();
}

void PlaybackEngine::issueSeek() {
    auto item = player_->currentItem();
    if (!item) {
        isSeeking_ = false;
        return;
    }
    isSeeking_ = true;
    seekingExact_ = exactWanted_;
    // Gives the seek's picture its place in the order of scrub pictures and stills, so that a
    // still asked for later isn't replaced by this seek's frame.
    playerAsk_ = ++asks_;
    const double tolerance = seekingExact_ ? 0 : tuning::fastSeekTolerance;
    const double target = targetTime_;
    const bool exact = seekingExact_;
    std::weak_ptr<bool> alive = alive_;
    player_->seek(target, tolerance, tolerance, [this, alive, item, target, exact](bool) {
        if (alive.lock()) seekLanded(item, target, exact);
    });
}

void PlaybackEngine::seekLanded(const std::shared_ptr<av::PlayerItem>& item, double target, bool exact) {
    if (player_->currentItem() != item) return;
    // Another seek is needed if the target moved meanwhile, a refresh is due, or an exact picture
    // is wanted and this seek was a tolerant one. afterSeek_ is read only past this point, so the
    // sound waits for the last of such a series.
    if (std::abs(targetTime_ - target) > 1e-6 || refreshPending_ || (exactWanted_ && !exact)) {
        refreshPending_ = false;
        issueSeek();
        return;
    }
    isSeeking_ = false;
    const AfterSeek after = afterSeek_;
    afterSeek_ = AfterSeek::none;
    if (after == AfterSeek::startSound) restartSoundAtPicture();
    if (after == AfterSeek::pictureToSound) syncPictureToSound();
}

void PlaybackEngine::play() {
    if (!player_->currentItem()) return;
    // With a seek in flight the place to start from isn't settled: the player is set running and
    // the sound joins when the seek lands.
    if (isSeeking_) {
        player_->setRate(1.0);
        afterSeek_ = AfterSeek::startSound;
        return;
    }
    double t = player_->currentTime();
    if (!std::isfinite(t)) t = targetTime_;
    t = std::max(t, 0.0);
    // Sound and picture get the same start in host time, far enough ahead for the device's
    // latency. If latency is 0.02 s and the margin 0.05 s, both begin 0.07 s from now.
    const double h = hostNow() + audio_->latency() + tuning::startMargin;
    audio_->start(t, h);
    player_->setRate(1.0, t, h);
}

// The player is paused first, so that installItem(), reached through completeHandoff(), finds rate
// 0 and doesn't set it running again. completeHandoff() goes before cancelScheduledSwap(): it
// clears a hand-off's swap time, which leaves only a loop's swap to cancel.
void PlaybackEngine::pause() {
    player_->pause();
    dropRetiring();
    audio_->stop();
    afterSeek_ = AfterSeek::none;
    completeHandoff();
    cancelScheduledSwap();
}

void PlaybackEngine::stopAudio() { audio_->stop(); }

void PlaybackEngine::setAudible(std::map<Uuid, bool> audible) {
    audible_ = audible;
    audio_->setAudible(std::move(audible));
}

void PlaybackEngine::restartSoundAtPicture() {
    if (player_->rate() == 0 || !player_->currentItem()) return;
    const double h = hostNow() + audio_->latency() + tuning::startMargin;
    // The picture runs on undisturbed. The sound starts at the item time the picture will have
    // reached at h, not at its time now; otherwise it would trail by latency and margin.
    const double t = player_->itemTime(h);
    if (!std::isfinite(t)) return;
    audio_->start(t, h);
}

// Moves the picture rather than the sound, so the sound plays on without a break. If the stream
// gives no sound time, or the player is paused, it falls back to restartSoundAtPicture(), which
// does nothing on a paused player.
void PlaybackEngine::syncPictureToSound() {
    const double h = hostNow() + tuning::syncMargin;
    if (player_->rate() != 0) {
        if (auto s = audio_->soundTime(h)) {
            player_->setRate(1.0, *s, h);
            return;
        }
    }
    restartSoundAtPicture();
}

void PlaybackEngine::checkDrift() {
    // During a seek or with a swap scheduled the two times aren't comparable or are about to
    // change, so no correction is made then.
    if (player_->rate() == 0 || isSeeking_ || swapAt_) return;
    const double now = hostNow();
    if (!(now - lastSyncCheck_ > tuning::driftCheckInterval)) return;
    // A sound started at the running picture begins a moment later and stands at its first second
    // until then: there is no drift to measure before it is heard.
    if (const auto start = audio_->startHostTime(); start && now < *start) return;
    lastSyncCheck_ = now;
    const auto sound = audio_->soundTime(now);
    const double picture = player_->itemTime(now);
    if (sound && std::isfinite(picture) && std::abs(*sound - picture) > tuning::driftLimit) syncPictureToSound();
}

void PlaybackEngine::setLoopSpan(std::optional<TimeRange> span) {
    if (span == loopSpan_) return;
    loopSpan_ = span;
    const std::optional<double> end = span ? std::optional<double>(span->upper) : std::nullopt;
    if (auto item = player_->currentItem()) item->setForwardPlaybackEnd(end);
    // The stream keeps its loop across stops and starts, so this is the one place that sends it.
    audio_->setLoop(span ? std::optional<AudioStream::Loop>({span->lower, span->upper}) : std::nullopt);
    // During a hand-off the spare holds the new timeline's item, and priming or resetting it would
    // abandon that. Only its end is moved here; performSwap() and installItem() prime the loop
    // spare once the hand-off is over.
    if (!handingOff_) {
        if (!span)
            resetSpare();
        else
            primeLoopSpare();
    } else if (auto spareItem = spare_->currentItem()) {
        spareItem->setForwardPlaybackEnd(end);
    }
}

// Reading clears the flag, so a wrap is reported once; several wraps between two calls count as
// one.
bool PlaybackEngine::takeWrapped() {
    const bool was = wrapped_;
    wrapped_ = false;
    return was;
}

void PlaybackEngine::primeLoopSpare() {
    auto current = player_->currentItem();
    if (!loopSpan_ || !current) return;
    ++priming_;
    spareReady_ = false;
    std::shared_ptr<av::PlayerItem> item;
    // After a wrap the spare already holds an item of the same timeline, the one just played, and
    // is only sought back. A new item is made when the spare is empty or belongs to another
    // signature.
    if (spareSignature_ == signature_ && spare_->currentItem()) {
        item = spare_->currentItem();
    } else {
        item = av::PlayerItem::make(current->composition(), current->videoComposition());
        spare_->replaceCurrentItem(item);
        spareOutput_ = item;
        spareSignature_ = signature_;
    }
    if (item->videoComposition().instruction != current->videoComposition().instruction)
        item->setVideoComposition(current->videoComposition(), av::PlayerItem::Composed::drop);
    item->setForwardPlaybackEnd(loopSpan_->upper);

    const std::uint64_t generation = priming_;
    const TimeRange span = *loopSpan_;
    std::weak_ptr<bool> alive = alive_;
    // The spare counts as ready only after both the seek to the loop's start and the preroll have
    // succeeded. Until then tick() schedules no swap, and if the loop's end comes first,
    // itemDidEnd() ends playback.
    spare_->seek(span.lower, 0, 0, [this, alive, generation](bool seeked) {
        if (!alive.lock() || priming_ != generation || !seeked || spare_->rate() != 0) return;
        spare_->preroll([this, alive, generation](bool prerolled) {
            if (!alive.lock() || priming_ != generation || !prerolled) return;
            spareReady_ = true;
        });
    });
}

void PlaybackEngine::scheduleSwap(double delay) {
    if (!spareReady_ || swapAt_) return;
    const double h = hostNow() + delay;
    spare_->setRate(1.0, std::nullopt, h);
    // Spare start and swap share one host time, so the exchange falls where the spare begins to
    // run. Clearing spareReady_ uses the preparation up: the next lap needs a new
    // primeLoopSpare().
    swapAt_ = h;
    spareReady_ = false;
}

void PlaybackEngine::tick() {
    checkDrift();
    if (!loopSpan_ || !player_->currentItem()) return;
    if (swapAt_) {
        if (hostNow() >= *swapAt_) performSwap();
        return;
    }
    if (spareReady_ && player_->rate() != 0) {
        // With the loop ending at 8.0 and the playhead at 7.9, the swap is set 0.1 s ahead,
        // provided that lies within loopSwapWindow. A playhead already past the end gives a
        // negative rest, which is raised to 0.
        const double remaining = loopSpan_->upper - player_->currentTime();
        if (remaining < tuning::loopSwapWindow) scheduleSwap(std::max(remaining, 0.0));
    }
}

// --- Display frames -----------------------------------------------------------------------------------

std::optional<av::VideoFrame> PlaybackEngine::pullFrame(const av::Player& player,
                                                        const std::shared_ptr<av::PlayerItem>& output) {
    // Returns a frame only if it is new, not older than what was asked for since, and, while
    // playing, close to the playhead. shownAsk_ and the last-frame fields change only after all
    // these tests, so a refused frame leaves no trace in them. It serves the current and the
    // retiring player alike.
    const double itemTime = player.currentTime();
    const bool playing = player.rate() != 0;
    output->prefetch(itemTime, playing);
    if (!output->hasNewFrame(itemTime)) return std::nullopt;
    if (playing) playerAsk_ = asks_;  // playing, its frames are the newest pictures there are
    if (isLate(playerAsk_)) return std::nullopt;
    auto frame = output->copyFrame(itemTime);
    if (!frame) return std::nullopt;
    // The limit is counted in frames and turned into seconds: three frames at 30 fps would be 0.1
    // s. Rates of 1 or less count as 1, which also rules out a division by zero.
    const double limit = tuning::staleFrames / (fps_ > 1 ? fps_ : 1);
    if (playing && std::abs(frame->displayTime - itemTime) > limit) return std::nullopt;
    takesPicture(playerAsk_);
    lastFrame_ = frame->picture;
    // Kept apart from lastFrame_, which scrub pictures and stills overwrite, so that
    // frameForDisplay() can bring the player's picture back after a still is hidden.
    lastPlayerFrame_ = frame->picture;
    lastPlayerTime_ = frame->displayTime;
    shownTime_ = frame->displayTime;
    return frame->picture;
}

// Sources are asked in a fixed order: a due swap first, then a finished scrub picture or still,
// then the player's picture after a still was hidden, then the current player and last the
// retiring one. Empty means there is nothing new and the picture on screen can stay.
std::optional<av::VideoFrame> PlaybackEngine::frameForDisplay() {
    if (swapAt_ && hostNow() >= *swapAt_) performSwap();
    if (scrubReady_) {
        ReadyPicture ready = std::move(*scrubReady_);
        scrubReady_.reset();
        if (takesPicture(ready.ask)) {
            lastFrame_ = ready.frame;
            shownTime_ = ready.time;
            return std::move(ready.frame);
        }
    }
    if (restorePlayerFrame_) {
        restorePlayerFrame_ = false;
        // The still goes: the player's picture is on screen again, and its seek's frames count again.
        shownAsk_ = playerAsk_;
        if (lastPlayerFrame_) {
            lastFrame_ = lastPlayerFrame_;
            shownTime_ = lastPlayerTime_;
            return lastPlayerFrame_;
        }
    }
    if (!videoOutput_) return std::nullopt;
    if (auto frame = pullFrame(*player_, videoOutput_)) {
        dropRetiring();
        return frame;
    }
    if (retiring_) {
        if (hostNow() > retiring_->until || player_->rate() == 0) {
            dropRetiring();
            return std::nullopt;
        }
        // The new player has no frame yet, so the old one goes on supplying them.
        if (retiring_->output) return pullFrame(*retiring_->player, retiring_->output);
    }
    return std::nullopt;
}

// --- Scrub pictures and stills ------------------------------------------------------------------------

bool PlaybackEngine::scrub(MediaStore& media, double time) { return media.scrubCache ? scrub(time, *media.scrubCache) : false; }

// Composes a picture from cached images instead of seeking the player. It returns false, with no
// request made, while playing, without an instruction, or when a visible layer has no scrub source
// or no cached picture; one missing layer is enough, as the result would be incomplete.
bool PlaybackEngine::scrub(double time, ScrubCache& cache) {
    if (!instruction_ || player_->rate() != 0) return false;
    const double t = clamp(time) + tuning::scrubNudge;
    ScrubRequest request;
    request.time = t;
    for (std::size_t n = 0; n < instruction_->layers.size(); ++n) {
        const RenderLayer& layer = instruction_->layers[n];
        // Spans include their start but not their end: at 5.0 a layer from 2 to 5 is out and one
        // starting at 5 is in, so two adjoining layers don't both show at a cut.
        if (!(layer.start <= t && t < layer.end) || !layer.isFrameSource()) continue;
        if (!layer.scrub) return false;
        const ScrubSource& source = *layer.scrub;
        const std::optional<double> s = source.sourceTime(t - tuning::scrubNudge);
        if (!s) continue;  // no picture of the file there yet: the layer shows nothing
        auto picture = cache.picture(source.asset, *s);
        if (!picture) return false;
        request.encoded.emplace(n, std::make_pair(std::move(*picture), *s));
    }
    request.ask = ++asks_;
    // Replaces a request still waiting, so fast scrubbing doesn't build up a queue.
    scrubNext_ = std::move(request);
    renderNextScrub();
    return true;
}

// Accepts a picture only if no newer one has been shown, and then marks its number as the one on
// screen.
bool PlaybackEngine::takesPicture(std::uint64_t ask) {
    if (isLate(ask)) return false;
    shownAsk_ = ask;
    return true;
}

// At most one render runs at a time, with at most one request waiting. If A is rendering while B
// and then C arrive, C replaces B and is rendered next.
void PlaybackEngine::renderNextScrub() {
    if (scrubBusy_ || !scrubNext_) return;
    if (!instruction_) {
        scrubNext_.reset();
        return;
    }
    auto request = std::make_shared<ScrubRequest>(std::move(*scrubNext_));
    scrubNext_.reset();
    scrubBusy_ = true;
    const auto [width, height] = renderSize_;
    // The worker gets its own hold on the instruction and copies of the size, because load() may
    // replace the members on the main thread meanwhile.
    auto instruction = instruction_;
    const std::uint64_t generation = scrubGeneration_;
    std::weak_ptr<bool> alive = alive_;
    scrubQueue_->async([this, alive, request, instruction, width = width, height = height, generation] {
        av::VideoFrame frame;
        // Proxy pictures arrive as JPEG and are decoded here; one that doesn't decode shows nothing new.
        bool decoded = true;
        if (request->encodedStill) {
            QImage still = request->encodedStill->decode();
            decoded = !still.isNull();
            if (decoded) request->still = std::move(still);
        }
        for (const auto& [layer, picture] : request->encoded) {
            const QImage image = picture.first.decode();
            if (image.isNull()) {
                decoded = false;
                break;
            }
            request->pictures[layer] = frameFromImage(image, picture.second);
        }
        if (decoded && request->still)
            frame = stillFrame(*request->still, request->orientation, width, height, request->time);
        else if (decoded)
            frame = TimelineCompositor::composeScrubFrame(*instruction, request->pictures, request->time,
                                                          static_cast<int>(std::lround(width)),
                                                          static_cast<int>(std::lround(height)));
        runOnMain([this, alive, frame = std::move(frame), time = request->time, ask = request->ask, generation]() mutable {
            if (!alive.lock()) return;
            scrubBusy_ = false;
            // A failed decode leaves the frame without pixels, and a changed scrubGeneration_
            // means the render was cancelled; neither is published. scrubBusy_ is cleared in both
            // cases, so the next waiting request still gets its turn.
            if (frame.pixels && generation == scrubGeneration_) scrubReady_ = ReadyPicture{std::move(frame), time, ask};
            renderNextScrub();
        });
    });
}

void PlaybackEngine::showImage(const QImage& image, ImageOrientation orientation, double time) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
    ScrubRequest request;
    request.time = time;
    request.still = image;
    request.orientation = orientation;
    request.ask = ++asks_;
    scrubNext_ = std::move(request);
    stillShowing_ = true;
    renderNextScrub();
}

// Takes the picture still encoded: decoding happens on the scrub queue rather than the calling
// thread. Empty bytes are ignored, leaving what is shown as it is.
void PlaybackEngine::showImage(ScrubCache::Picture picture, ImageOrientation orientation, double time) {
    if (picture.bytes.empty()) return;
    ScrubRequest request;
    request.time = time;
    request.encodedStill = std::move(picture);
    request.orientation = orientation;
    request.ask = ++asks_;
    scrubNext_ = std::move(request);
    stillShowing_ = true;
    renderNextScrub();
}

void PlaybackEngine::hideImage() {
    if (!stillShowing_) return;
    stillShowing_ = false;
    // Drops a still whose render is under way, while the two resets below drop one that is waiting
    // or finished. Without all three the still could appear after it was hidden.
    ++scrubGeneration_;
    scrubNext_.reset();
    scrubReady_.reset();
    restorePlayerFrame_ = true;
}

// Discards scrub work at every stage but, unlike hideImage(), asks for no restored player frame
// and leaves stillShowing_ as it is, so a picture already on screen stays until another comes.
void PlaybackEngine::cancelScrub() {
    ++scrubGeneration_;
    scrubNext_.reset();
    scrubReady_.reset();
}

}  // namespace lumivane
