#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

#include "model/Project.h"

class QTimer;

namespace lumivane {

class AudioDevice;
class EditorModel;
class PlaybackEngine;

// The export sheet's preview: the timeline as it will be written, played small (960 at most on the long
// side, never enlarged) by a playback engine of its own, without the hidden and silenced tracks the export
// leaves out and without reframing (the sheet's window only marks the crop). It plays, pauses, seeks by
// fraction and reports progress 30 times a second; played to the end it pauses back at the start.
//
// States: unloaded (made, or after stop) → paused at the start position (after a load) ⇄ playing →
// paused at 0 at the end. load may be called in any state.
//
// Published state: isPlaying, isReady and progress, announced by changed().
//
// Thread contract: main thread only.
class PreviewPlayer : public QObject {
    Q_OBJECT

public:
    static constexpr double longSide = 960;

    // hostTime and device as for PlaybackEngine (none: the machine's clock and the shared sound output).
    explicit PreviewPlayer(std::function<double()> hostTime = {}, std::shared_ptr<AudioDevice> device = {},
                           QObject* parent = nullptr);
    ~PreviewPlayer() override;

    // The preview's render size for a project: scaled to a long side of at most 960, sides even.
    static std::pair<double, double> renderSize(const Project& project);

    // Puts the project (as it will be exported) in place, paused. It starts at the editor's playhead when
    // nothing was cut away (at most one frame before the end), else at 0. A project that builds nothing
    // keeps what was loaded before.
    void load(const Project& project, EditorModel& model);
    // Plays or pauses; nothing before a load.
    void togglePlay();
    // Goes to the fraction of the duration (clamped to 0...1, NaN counts as 0); nothing before a load or
    // while the duration is 0.
    void seek(double fraction);
    // Pauses and unloads.
    void stop();
    // Pauses, staying loaded.
    void pause();

    bool isPlaying() const { return isPlaying_; }
    bool isReady() const { return isReady_; }
    double progress() const { return progress_; }
    double duration() const { return duration_; }
    double startTime() const { return startTime_; }
    PlaybackEngine& engine() { return *engine_; }

signals:
    void changed();

private:
    void reportProgress();
    void ended();

    std::unique_ptr<PlaybackEngine> engine_;
    QTimer* progressTimer_;
    QPointer<EditorModel> model_;
    bool isPlaying_ = false;
    bool isReady_ = false;
    double progress_ = 0;
    double duration_ = 0;
    double startTime_ = 0;
};

}  // namespace lumivane
