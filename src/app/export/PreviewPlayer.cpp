/*
 * Drives a playback engine through loading, playing, seeking and stopping, and reports its
 * position as a fraction of the duration. A successful load has to come before togglePlay and seek
 * take effect. From then on a timer polls the engine, and the poll announces a change only when
 * the fraction has moved.
 */
#include "app/export/PreviewPlayer.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "playback/PlaybackEngine.h"
#include "render/BuiltTimeline.h"

namespace lumivane {

PreviewPlayer::PreviewPlayer(std::function<double()> hostTime, std::shared_ptr<AudioDevice> device, QObject* parent)
    : QObject(parent),
      engine_(std::make_unique<PlaybackEngine>(std::move(hostTime), nullptr, std::move(device),
                                               PlaybackEngine::LoadOptions{longSide, false})),
      progressTimer_(new QTimer(this)) {
    progressTimer_->setInterval(33);
    connect(progressTimer_, &QTimer::timeout, this, &PreviewPlayer::reportProgress);
    engine_->onEnded = [this] { ended(); };
}

PreviewPlayer::~PreviewPlayer() = default;

std::pair<double, double> PreviewPlayer::renderSize(const Project& project) {
    return playbackRenderSize(project, longSide);
}

void PreviewPlayer::load(const Project& project, EditorModel& model) {
    progressTimer_->stop();
    if (isPlaying_) {
        engine_->pause();
        isPlaying_ = false;
    }
    // Nothing to build: the item loaded before stays.
    const double length = lumivane::duration(project);
    // Written as a negation so that a NaN length is turned away too. The timer was stopped above,
    // so an item that stays loaded needs it started again or its progress would freeze.
    if (project.clips.empty() || !(length > 0)) {
        if (isReady_) progressTimer_->start();
        emit changed();
        return;
    }

    model_ = &model;
    // The callback stays with the engine after load returns, so it holds the model weakly and
    // yields no captions once the model is gone.
    QPointer<EditorModel> weak(&model);
    engine_->captionBlocks = [weak](const Project& shown) {
        if (!weak || !weak->captionBlockMaker) return std::vector<CaptionBlock>{};
        return weak->captionBlockMaker(shown, weak->media());
    };

    double start = length == lumivane::duration(model.project()) ? std::max(0.0, model.playhead) : 0.0;
    const double fps = project.fps > 0 ? project.fps : 30;
    // Leaves a last frame to show: at 30 fps a project of 5 s starts at 4.967 s at the latest, and
    // one shorter than a frame starts at 0.
    start = std::min(start, std::max(0.0, length - 1 / fps));
    // Snaps to steps of 1/60000 s, in which frames at 24, 25, 30 and 60 fps are whole numbers
    // (2000 steps at 30).
    startTime_ = std::round(start * 60000) / 60000;
    engine_->load(project, model.media(), startTime_);  // shown at the start with an exact seek
    duration_ = engine_->duration() > 0 ? engine_->duration() : length;
    progress_ = duration_ > 0 ? start / duration_ : 0;
    isReady_ = true;
    progressTimer_->start();
    emit changed();
}

void PreviewPlayer::togglePlay() {
    if (!isReady_) return;
    if (isPlaying_) {
        pause();
        return;
    }
    engine_->play();
    isPlaying_ = true;
    emit changed();
}

void PreviewPlayer::pause() {
    if (!isPlaying_) return;
    engine_->pause();
    isPlaying_ = false;
    emit changed();
}

void PreviewPlayer::seek(double fraction) {
    if (!isReady_ || !(duration_ > 0)) return;
    const double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    // Set at once, so the bar follows the pointer; reportProgress holds back while the engine is
    // seeking and does not overwrite it with the old time.
    progress_ = f;
    engine_->seek(std::round(f * duration_ * 60000) / 60000, true);
    emit changed();
}

void PreviewPlayer::stop() {
    engine_->pause();
    isPlaying_ = false;
    progressTimer_->stop();
    // model_ turns null when the model is destroyed, so a late stop does not reach into it.
    if (model_) engine_->load(Project{}, model_->media(), 0);  // an empty project leaves no item
    isReady_ = false;
    emit changed();
}

void PreviewPlayer::reportProgress() {
    if (!(duration_ > 0) || engine_->isSeeking()) return;
    const double seconds = engine_->currentTime();
    // A time that is not finite would pass through the clamp as NaN or a false end, so the last
    // progress is kept.
    if (!std::isfinite(seconds)) return;
    const double next = std::clamp(seconds / duration_, 0.0, 1.0);
    if (next == progress_) return;
    progress_ = next;
    emit changed();
}

void PreviewPlayer::ended() {
    engine_->pause();
    isPlaying_ = false;
    engine_->seek(0, true);
    progress_ = 0;
    emit changed();
}

}  // namespace lumivane
