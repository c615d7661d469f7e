/*
 * Carries an export along a chain on the main thread: exportTo cuts the project, prepare gets its
 * media and levels ready, run builds the timeline and starts the job, and finish turns the job's
 * outcome into a state. Each wait in prepare ends in a callback that takes the chain up again, or
 * goes idle when measuringCancelled was set meanwhile. The callbacks hold the exporter and the
 * media store through QPointer, since either may be gone by the time they arrive. A refusal in run
 * sets the failed state directly, with no job to finish.
 */
#include "export/Exporter.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

#include "analysis/CaptionBlocks.h"
#include "media/MediaStore.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainThread.h"
#include "render/Upscaler.h"

namespace lumivane {

namespace {

// The program's export job behind the exporter's job interface.
class ProgramJob final : public Exporter::Job {
public:
    explicit ProgramJob(std::shared_ptr<ExportJob> job) : job_(std::move(job)) {}
    void run(ExportJob::Progress progress, ExportJob::Completion completion) override {
        job_->run(std::move(progress), std::move(completion));
    }
    void cancel() override { job_->cancel(); }

private:
    std::shared_ptr<ExportJob> job_;
};

Result<std::unique_ptr<Exporter::Job>> makeProgramJob(const BuiltTimeline& timeline, const ExportSettings& settings,
                                                      const std::filesystem::path& url, double width, double height,
                                                      double fps) {
    auto made = ExportJob::make(timeline, settings, url, width, height, fps);
    if (!made) return made.error();
    return std::unique_ptr<Exporter::Job>(std::make_unique<ProgramJob>(std::move(made.value())));
}

// Loudness measurements read a whole mix; they run here, one at a time.
DispatchQueue& measuringQueue() {
    // Created at the first measurement and shared by all exporters, so measurements from different
    // exporters also wait for each other.
    static const std::shared_ptr<DispatchQueue> queue = DispatchQueue::serial("lumivane.loudness");
    return *queue;
}

}  // namespace

Exporter::Exporter(Services services, QObject* parent) : QObject(parent), services_(std::move(services)) {
    // Filled once here, so prepare and run can call both without a check. The captionBlocks
    // service may stay empty, because its default needs the media store, which only run has at
    // hand.
    if (!services_.makeJob) services_.makeJob = makeProgramJob;
    if (!services_.measure)
        services_.measure = [](const BuiltTimeline& timeline) { return LoudnessMeter::integratedLoudness(timeline); };
}

Exporter::~Exporter() {
    // A job still running is told to stop: its file never replaces the target.
    if (job_) job_->cancel();
}

void Exporter::exportTo(const Project& project, MediaStore& media, const ExportSettings& settings,
                        const std::filesystem::path& url) {
    // The waits in prepare set the running state too, so a second call is also ignored before any
    // job exists.
    if (state_.kind == State::Kind::running) return;
    prepare(settings.exportProject(project), media, settings, url, false);
}

void Exporter::resetIfFinished() {
    if (state_.kind != State::Kind::running) setState(State::idle());
}

// Setting the flag beside a running job does no harm: each wait in prepare clears it before it
// begins.
void Exporter::cancel() {
    if (job_) job_->cancel();
    measuringCancelled = true;
}

// Called again from the top after the wait for opened media and after the one for reversed sound,
// so the conditions are tested afresh; a loudness measurement goes straight on to run. The project
// is taken by value because the callbacks keep it and the measured gain is written into a copy.
void Exporter::prepare(Project project, MediaStore& media, const ExportSettings& settings,
                       const std::filesystem::path& url, bool reverseChecked) {
    setProgress(0);

    // The timeline is built only from media whose opening has ended: before that its sound (and its
    // pictures) aren't known, and an export would go without them.
    if (media.isOpening(project)) {
        setState(State::running());
        measuringCancelled = false;
        QPointer<Exporter> self(this);
        QPointer<MediaStore> store(&media);
        media.awaitOpened(project, [self, store, project, settings, url, reverseChecked] {
            if (!self) return;
            if (self->measuringCancelled || !store) {
                self->setState(State::idle());
                return;
            }
            self->prepare(project, *store, settings, url, reverseChecked);
        });
        return;
    }

    // Reversed sound is waited for once. Sound that could not be made by then is left out of the export
    // (the clip plays silent) rather than waited for again and again.
    if (!reverseChecked && media.needsReversedAudio(project)) {
        setState(State::running());
        measuringCancelled = false;
        QPointer<Exporter> self(this);
        QPointer<MediaStore> store(&media);
        media.awaitReversedAudio(project, [self, store, project, settings, url] {
            if (!self) return;
            // Idle is announced even when the export goes on. The call to prepare below sets
            // running or failed before it returns, so a listener that reads the state at a later
            // turn of the loop does not see the gap.
            self->setState(State::idle());
            if (self->measuringCancelled || !store) return;
            self->prepare(project, *store, settings, url, true);
        });
        return;
    }

    // When the sound-only timeline cannot be built or has no sound, control falls through to run,
    // which decides whether that is a failure: a wav without sound is one, an MP4 without sound is
    // not.
    if (settings.loudness && settings.carriesSound()) {
        BuiltTimeline::Parameters parameters;
        parameters.video = false;
        parameters.audio = true;
        parameters.renderWidth = 16;
        parameters.renderHeight = 16;
        auto built = BuiltTimeline::build(project, media, parameters);
        if (built && built->hasAudio) {
            setState(State::running());
            measuringCancelled = false;
            auto timeline = std::make_shared<const BuiltTimeline>(std::move(*built));
            QPointer<Exporter> self(this);
            QPointer<MediaStore> store(&media);
            // Copied out of the services, because the exporter may be destroyed while the
            // background queue is still measuring.
            auto measure = services_.measure;
            const double target = *settings.loudness;
            // Capturing by value also copies settings and url, which are references here and may
            // not outlive this call. The two QPointers are only tested back on the main thread,
            // where their objects live; a test on the background queue could race with
            // destruction.
            measuringQueue().async([=] {
                const std::optional<LoudnessReading> reading = measure(*timeline);
                runOnMain([=]() mutable {
                    if (!self) return;
                    if (self->measuringCancelled || !store) {
                        self->setState(State::idle());
                        return;
                    }
                    // With a target of −14, a loudness of −20 and a peak of −3, the target asks
                    // for +6 dB but the peak allows only +2, so the gain is 2. The same gain goes
                    // on every audio track, which keeps their balance. Without a reading the
                    // levels stay as mixed.
                    if (reading) {
                        // To the target, unless that lifts the peak above −1 dB.
                        const double gain = std::min(target - reading->loudness, -1 - reading->peak);
                        for (std::size_t i = 0; i < project.audioTracks.size(); ++i)
                            project.audioTracks.edit(i).gainDB += gain;
                    }
                    self->run(project, *store, settings, url);
                });
            });
            return;
        }
    }
    run(project, media, settings, url);
}

void Exporter::run(const Project& project, MediaStore& media, const ExportSettings& settings,
                   const std::filesystem::path& url) {
    setProgress(0);
    const auto [width, height] = settings.outputSize(project);

    BuiltTimeline::Parameters parameters;
    parameters.video = settings.format != ExportSettings::Format::wav;
    parameters.audio = settings.carriesSound();
    parameters.renderWidth = width;
    parameters.renderHeight = height;
    const double canvasAspect = static_cast<double>(project.width) / static_cast<double>(std::max<std::int64_t>(project.height, 1));
    // The tolerance absorbs the rounding to even sides: 1920 × 1080 at height 480 becomes 854 ×
    // 480, an aspect only about 0.001 off the canvas's, and is not treated as a crop.
    if (std::abs(width / height - canvasAspect) > 0.01)
        parameters.reframe = std::pair{settings.reframe.x, settings.reframe.y};
    parameters.upscale = true;
    if (parameters.video && project.captions && !project.captions->hidden)
        parameters.captionBlocks = services_.captionBlocks ? services_.captionBlocks(project) : captionBlocks(project, media);

    const auto built = BuiltTimeline::build(project, media, parameters);
    if (!built) {
        setState(State::failed(emptyTimelineMessage));
        return;
    }
    if (settings.format == ExportSettings::Format::wav && !built->hasAudio) {
        setState(State::failed(noAudioMessage));
        return;
    }
    auto made = services_.makeJob(*built, settings, url, width, height, project.fps);
    if (!made) {
        setState(State::failed(made.error().message));
        return;
    }
    job_ = std::move(made.value());
    setState(State::running());

    QPointer<Exporter> self(this);
    // Serves only as an identity to compare with job_, so that a callback from a job no longer
    // held is dropped; it is never dereferenced.
    Job* started = job_.get();
    job_->run(
        [self, started](double fraction) {
            if (!self || self->job_.get() != started || self->state_.kind != State::Kind::running) return;
            // Progress never steps back within a job: a report of 0.4 after 0.5 leaves it at 0.5.
            self->setProgress(std::max(fraction, self->progress_));
        },
        [self, started, url](Result<void> outcome) {
            if (!self || self->job_.get() != started) return;
            self->finish(outcome, url);
        });
}

void Exporter::finish(const Result<void>& outcome, const std::filesystem::path& url) {
    // Dropped before any signal goes out, so a listener that hears the outcome finds job() null
    // and can start the next export from there.
    job_.reset();
    Upscaler::shared().clearCaches();
    if (outcome.ok()) {
        setProgress(1);
        setState(State::done(url));
    } else if (outcome.error().kind == ErrorKind::cancelled) {
        // A cancel is not a failure and carries no message. Progress keeps its last value until
        // the next prepare sets it to 0.
        setState(State::idle());
    } else {
        setState(State::failed(outcome.error().message));
    }
}

void Exporter::setState(State state) {
    state_ = std::move(state);
    emit stateChanged();
}

void Exporter::setProgress(double progress) {
    progress_ = progress;
    emit progressChanged();
}

}  // namespace lumivane
