#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/CaptionBlock.h"
#include "export/ExportJob.h"
#include "export/ExportSettings.h"
#include "model/Project.h"
#include "model/Result.h"
#include "playback/LoudnessMeter.h"
#include "render/BuiltTimeline.h"

namespace lumivane {

class MediaStore;

// Turns one project into one file, one export at a time: it cuts the project to the settings' range,
// makes sure reversed sound is ready, levels the mix to a loudness target when one is set, builds the
// timeline at the output size (reframed when the output's shape differs from the canvas's) and runs an
// export job on it, publishing the job's progress and outcome.
//
// The export queue owns the editor's exporter and drives it; the self-test makes exporters of its own.
// An export waits first for the media its clips use to be opened (a project just loaded is still
// opening its files), so that the timeline is built knowing their sound and pictures.
// A cancel (cancel()) stops the current job and sets measuringCancelled (a wait for opened media or
// reversed sound, or a loudness measurement, runs to its end, then the exporter goes idle).
//
// Published state: state and progress, each announced by its signal on every assignment.
//
// Thread contract: main thread only, every member. The loudness measurement runs on a background
// queue and the job on its own queues; both report back on the main thread, and nothing arrives once
// the exporter is gone.
class Exporter : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { done, failed, idle, running };
        Kind kind = Kind::idle;
        std::filesystem::path url;  // done: the written file
        std::string message;        // failed: the text shown to the person

        static State done(std::filesystem::path url) { return {Kind::done, std::move(url), {}}; }
        static State failed(std::string message) { return {Kind::failed, {}, std::move(message)}; }
        static State idle() { return {}; }
        static State running() { return {Kind::running, {}, {}}; }

        friend bool operator==(const State&, const State&) = default;
    };

    // One started encode as the exporter drives it: the export job itself, or a stand-in in tests.
    class Job {
    public:
        virtual ~Job() = default;
        // Starts writing and returns at once; both callbacks arrive on the main thread at later turns of
        // its loop (never inside run), the completion exactly once (an error of kind cancelled for a
        // cancel). Main thread.
        virtual void run(ExportJob::Progress progress, ExportJob::Completion completion) = 0;
        // Asks the job to stop; its completion then reports the cancel. Any thread.
        virtual void cancel() = 0;
    };

    // What the exporter stands on; each left empty takes the program's own.
    struct Services {
        // Sets up a job for the built timeline, the settings, the target, the output size and the frame
        // rate (default: ExportJob::make). Main thread.
        std::function<Result<std::unique_ptr<Job>>(const BuiltTimeline&, const ExportSettings&,
                                                   const std::filesystem::path&, double width, double height,
                                                   double fps)>
            makeJob;
        // Measures the mix of a sound-only timeline (default: LoudnessMeter::integratedLoudness). Runs
        // on a background queue.
        std::function<std::optional<LoudnessReading>(const BuiltTimeline&)> measure;
        // The project's caption blocks, burnt into the picture (default: from the media store's transcripts,
        // captionBlocks of analysis/CaptionBlocks.h).
        std::function<std::vector<CaptionBlock>(const Project&)> captionBlocks;
    };

    // The texts of the exporter's own refusals.
    static constexpr const char* emptyTimelineMessage = "The timeline is empty.";
    static constexpr const char* noAudioMessage = "There's no audio on the timeline.";

    explicit Exporter(Services services = {}, QObject* parent = nullptr);
    ~Exporter() override;

    const State& state() const { return state_; }
    double progress() const { return progress_; }
    // The job while it runs.
    Job* job() const { return job_.get(); }
    // Set with a cancel while the exporter waits for opened media or reversed sound, or measures loudness.
    bool measuringCancelled = false;

    // Starts exporting the project (cut to the settings' range) to url, replacing a file there only once
    // the new one is complete. Returns at once; the outcome arrives in state. Ignored while running.
    void exportTo(const Project& project, MediaStore& media, const ExportSettings& settings,
                  const std::filesystem::path& url);
    // Back to idle unless running, so that the outcome of the previous export does not linger.
    void resetIfFinished();
    // Cancels the running job, or a wait for opened media or reversed sound or a loudness measurement
    // once it ends (the exporter then goes idle). Harmless when nothing runs.
    void cancel();

signals:
    void stateChanged();
    void progressChanged();

private:
    // exportTo from the prepared project on; reverseChecked: the wait for reversed sound has been made
    // once already, and whatever is still missing is exported without.
    void prepare(Project project, MediaStore& media, const ExportSettings& settings,
                 const std::filesystem::path& url, bool reverseChecked);
    // Builds the timeline at the output size and starts the job.
    void run(const Project& project, MediaStore& media, const ExportSettings& settings,
             const std::filesystem::path& url);
    void finish(const Result<void>& outcome, const std::filesystem::path& url);
    void setState(State state);
    void setProgress(double progress);

    Services services_;
    State state_;
    double progress_ = 0;
    std::unique_ptr<Job> job_;
};

}  // namespace lumivane
