// EditorModel: the rebuild throttle, the bookkeeping of project changes, transport and the tick.
#include <QWindowStateChangeEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "editor/PreferenceKeys.h"
#include "editor/WindowLookup.h"
#include "media/MediaStore.h"
#include "model/TimeGrid.h"
#include "platform/prefs/Preferences.h"
#include "playback/AudioScrubber.h"
#include "playback/MeterState.h"
#include "playback/PlaybackEngine.h"

namespace lumivane {

namespace {

// At most one rebuild per this many seconds of host time.
constexpr double rebuildInterval = 0.03;
// A skim snippet drives the meters for this long after it started.
constexpr double snippetMeterTime = 0.13;

}  // namespace

// --- Rebuild throttle ------------------------------------------------------------------------------

void EditorModel::scheduleRebuild() {
    if (rebuildPending_ || rebuildSuspended) return;
    rebuildPending_ = true;
    const double delay = std::max(0.0, lastRebuild_ + rebuildInterval - hostTime());
    QTimer::singleShot(static_cast<int>(std::ceil(delay * 1000)), this, &EditorModel::performRebuild);
}

void EditorModel::performRebuild() {
    if (!rebuildPending_) return;
    rebuildPending_ = false;
    lastRebuild_ = hostTime();
    engine_->load(project_, *media_, playhead);
    if (audioScrub_) scrubber_->rebuild(project_, *media_);
    if (isPlaying_ && !engine_->hasItem()) setIsPlaying(false);
}

void EditorModel::setViewerPixels(int width, int height) {
    const int longest = std::max(width, height);
    if (longest <= 0) return;  // hidden: what it showed last stays as it was
    if (engine_->setLongSide(longest)) scheduleRebuild();
}

// --- After every project change ---------------------------------------------------------------------

void EditorModel::projectDidChange() {
    // Caption blocks exist only under a caption track.
    if (!project_.captions) {
        if (!captionSelection_.empty()) setCaptionSelection({});
        if (captionsFocused_) setCaptionsFocused(false);
    }

    engine_->setAudible(audibleTracks(project_));

    if (!selection_.empty()) {
        UuidSet present;
        for (const Clip& clip : project_.clips)
            if (selection_.count(clip.id)) present.insert(clip.id);
        if (present.size() != selection_.size()) setSelection(std::move(present));
    }

    setIsDirty(true);

    if (!keepRowsInPlace()) setViewport();

    scheduleRebuild();
}

// --- Transport -------------------------------------------------------------------------------------

double EditorModel::frameExact(double time) const { return frameAligned(time, project_.fps); }

void EditorModel::engineSeek(double time, bool exact) {
    engine_->completeHandoff();
    if (engine_->rate() != 0) {
        engine_->stopAudio();
        engine_->setAfterSeek(PlaybackEngine::AfterSeek::startSound);
    }
    engine_->seek(time, exact);
}

// The player's time: the seek target while seeking, else its position (the target when that is not
// a number), never below 0.
double EditorModel::playerTime() const {
    if (engine_->isSeeking()) return engine_->targetTime();
    const double t = engine_->currentTime();
    return std::isfinite(t) ? std::max(t, 0.0) : engine_->targetTime();
}

TimeRange EditorModel::loopRange() const {
    if (auto range = inOutRange(project_)) return *range;
    return {0, duration(project_)};
}

void EditorModel::play() {
    if (skimTime) {
        if (preferences_->boolValue(PreferenceKeys::playFromSkimmer).value_or(true))
            playhead = *skimTime;
        else
            engineSeek(playhead, true);  // the viewer was showing the skimmed frame
    }
    skimTime.reset();
    settleTimer_->stop();
    engine_->cancelScrub();

    const double length = duration(project_);
    if (!(length > 0)) return;
    performRebuild();  // a pending rebuild runs now
    if (!engine_->hasItem()) return;

    const TimeRange range = loopRange();
    const double frame = 1 / project_.fps;
    const bool atEnd = playhead >= length - frame;
    const bool outsideLoop = loop_ && inOutRange(project_) && (playhead < range.lower || playhead >= range.upper - frame);
    if (atEnd || outsideLoop) {
        playhead = range.lower;
        engineSeek(range.lower, true);
    }
    engine_->setLoopSpan(loop_ ? std::optional<TimeRange>(range) : std::nullopt);
    engine_->play();
    setIsPlaying(true);
}

void EditorModel::pause() {
    if (!isPlaying_) return;
    engine_->pause();
    engine_->setLoopSpan(std::nullopt);
    setIsPlaying(false);
    const double t = frameExact(playerTime());
    if (std::isfinite(t)) playhead = t;
    engineSeek(playhead, true);
}

void EditorModel::seek(double time) {
    if (!std::isfinite(time)) return;
    skimTime.reset();
    settleTimer_->stop();
    engine_->cancelScrub();
    if (isPlaying_) {
        engine_->pause();
        setIsPlaying(false);
    }
    playhead = std::max(0.0, frameExact(time));
    engineSeek(playhead, true);
}

void EditorModel::scrub(double time) {
    if (!std::isfinite(time)) return;
    skimTime.reset();
    if (isPlaying_) {
        engine_->pause();
        setIsPlaying(false);
    }
    playhead = std::max(0.0, frameExact(time));
    if (!engine_->scrub(*media_, playhead)) engineSeek(playhead, false);
    scheduleSettle();
}

void EditorModel::skim(std::optional<double> time) {
    if (!time) {
        if (!skimTime) return;
        skimTime.reset();
        if (!isPlaying_) engineSeek(playhead, true);
        return;
    }
    if (!skimming_ || isPlaying_) return;
    const double s = std::min(duration(project_), std::max(0.0, frameExact(*time)));
    if (skimTime && *skimTime == s) return;
    skimTime = s;
    if (!engine_->scrub(*media_, s)) engineSeek(s, false);
    scheduleSettle();
    if (audioScrub_) {
        scrubber_->scrub(s);
        lastScrubSound = std::make_pair(s, hostTime());
    }
}

void EditorModel::scheduleSettle() { settleTimer_->start(setup_.settleDelay); }

void EditorModel::settle() {
    if (isPlaying_) return;
    engine_->cancelScrub();
    engineSeek(skimTime.value_or(playhead), true);
}

void EditorModel::tick() {
    if (isPlaying_) {
        const double length = duration(project_);
        const TimeRange range = loopRange();
        engine_->setLoopSpan(loop_ && length > 0 ? std::optional<TimeRange>(range) : std::nullopt);
        engine_->tick();
        double next;
        if (engine_->takeWrapped() && loop_) {
            next = range.lower;
        } else {
            const double cap = engine_->duration() > 0 ? engine_->duration() : 0;
            next = std::min(playerTime(), cap);
        }
        if (std::isfinite(next)) playhead = next;

        // The engine cannot wrap without a spare player ready; wrap here then.
        const bool engineWraps = engine_->loopSpan() && (engine_->spareReady() || engine_->swapAt());
        if (loop_ && !engineWraps && range.upper > 0 &&
            (playhead >= range.upper - 1 / project_.fps || engine_->rate() == 0)) {
            playhead = range.lower;
            engineSeek(range.lower, true);
            engine_->play();
        }
    }
    if (!isPlaying_ && engine_->loopSpan()) engine_->setLoopSpan(std::nullopt);

    clock_->update(playhead, project_.fps);

    if (!isPlaying_ && lastScrubSound && hostTime() - lastScrubSound->second < snippetMeterTime)
        meters_->update(project_, *media_, true, lastScrubSound->first);
    else
        meters_->update(project_, *media_, isPlaying_, playhead);

    // By id, so that a handler removed by an earlier one in this round is skipped.
    std::vector<TickHandlerID> ids;
    ids.reserve(tickHandlers_.size());
    for (const auto& entry : tickHandlers_) ids.push_back(entry.first);
    for (TickHandlerID id : ids) {
        auto found = std::find_if(tickHandlers_.begin(), tickHandlers_.end(),
                                  [&](const auto& entry) { return entry.first == id; });
        if (found == tickHandlers_.end()) continue;
        const std::function<void()> handler = found->second;  // the handler may remove itself
        handler();
    }
}

EditorModel::TickHandlerID EditorModel::addTickHandler(std::function<void()> handler) {
    const TickHandlerID id = nextTickHandler_++;
    tickHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void EditorModel::removeTickHandler(TickHandlerID id) {
    std::erase_if(tickHandlers_, [&](const auto& entry) { return entry.first == id; });
}

void EditorModel::toggleViewerOnly() {
    QWidget* window = applicationMainWindow();
    if (!window) return;
    setViewerOnly(!viewerOnly_);
    watchViewerWindow(viewerOnly_ ? window : nullptr);
    const auto& change = viewerOnly_ ? enterViewerFullScreen : exitViewerFullScreen;
    if (change) change(window);
    if (isPlaying_) return;
    // The viewer changed size: once it has settled, it shows the exact frame at the playhead again.
    QTimer::singleShot(setup_.viewerSwitchSettle, this, [this] {
        engine_->completeHandoff();
        if (engine_->rate() != 0) engine_->stopAudio();
        engine_->seek(playhead, true);
    });
}

namespace {

// Whether the window is (still) full screen, or minimised, which keeps full screen for its return: as
// the widget has it and as the window system told its window.
bool fullScreenOrAway(const QWidget& window) {
    Qt::WindowStates states = window.windowState();
    if (const QWindow* handle = window.windowHandle()) states |= handle->windowStates();
    return states & (Qt::WindowFullScreen | Qt::WindowMinimized);
}

}  // namespace

void EditorModel::watchViewerWindow(QWidget* window) {
    // The widget hears of a state the window system gives it, and so does its window: both are watched.
    const auto watched = [](QWidget* w) { return std::vector<QObject*>{w, w->windowHandle()}; };
    if (viewerWindow_)
        for (QObject* object : watched(viewerWindow_))
            if (object) object->removeEventFilter(this);
    viewerWindow_ = window;
    if (window)
        for (QObject* object : watched(window))
            if (object) object->installEventFilter(this);
}

bool EditorModel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::WindowStateChange || !viewerOnly_ || !viewerWindow_) return false;
    if (watched != viewerWindow_ && watched != viewerWindow_->windowHandle()) return false;
    if (!(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowFullScreen)) return false;
    if (fullScreenOrAway(*viewerWindow_)) return false;
    // A window manager may pass through other states on its way into full screen (taking maximised
    // away, then adding full screen): only a window still out of full screen once that has settled has
    // left it.
    QTimer::singleShot(setup_.fullScreenExitSettle, this, [this, window = viewerWindow_] {
        if (window && !fullScreenOrAway(*window)) fullScreenDidExit(window);
    });
    return false;
}

void EditorModel::fullScreenDidExit(QWidget* window) {
    if (!viewerOnly_ || !window || window != viewerWindow_) return;
    setViewerOnly(false);
    watchViewerWindow(nullptr);
    if (exitViewerFullScreen) exitViewerFullScreen(window);
}

void EditorModel::playbackDidEnd() {
    if (loop_ && duration(project_) > 0) {
        playhead = loopRange().lower;
        engineSeek(playhead, true);
        engine_->play();
        return;
    }
    setIsPlaying(false);
    playhead = duration(project_);
}

void EditorModel::showPlayheadFrame() { engineSeek(playhead, true); }

}  // namespace lumivane
