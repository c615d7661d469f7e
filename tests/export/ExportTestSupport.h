#pragma once

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/Exporter.h"
#include "media/MediaTestSupport.h"
#include "platform/dispatch/MainThread.h"
#include "render/TimelineTestSupport.h"
#include "support/MediaFixtures.h"

namespace lumivane::testsupport {

// One job the exporter asked for: what it was made with, and its callbacks once started. Nothing is
// encoded; a test reports progress and the outcome by hand.
struct FakeJobRecord {
    BuiltTimeline timeline;
    ExportSettings settings;
    std::filesystem::path url;
    double width = 0, height = 0, fps = 0;
    ExportJob::Progress progress;
    ExportJob::Completion completion;
    bool cancelled = false;
    bool completed = false;

    // The outcome, on the main thread at the next turn of its loop, as the real job delivers it.
    void complete(Result<void> outcome) {
        if (completed) return;
        completed = true;
        runOnMain([done = completion, outcome] { done(outcome); });
    }
};

// The exporter's jobs, made as fakes and kept for the test to drive.
struct FakeJobs {
    std::vector<std::shared_ptr<FakeJobRecord>> made;
    std::optional<Error> refuse;  // set: making a job fails with this

    class Job final : public Exporter::Job {
    public:
        explicit Job(std::shared_ptr<FakeJobRecord> record) : record_(std::move(record)) {}
        void run(ExportJob::Progress progress, ExportJob::Completion completion) override {
            record_->progress = std::move(progress);
            record_->completion = std::move(completion);
        }
        // Like the real job: it stops and reports the cancel.
        void cancel() override {
            record_->cancelled = true;
            if (record_->completion) record_->complete(makeError(ErrorKind::cancelled, "Cancelled."));
        }

    private:
        std::shared_ptr<FakeJobRecord> record_;
    };

    Exporter::Services services(std::shared_ptr<FakeJobs> self) {
        Exporter::Services s;
        s.makeJob = [self](const BuiltTimeline& timeline, const ExportSettings& settings,
                           const std::filesystem::path& url, double width, double height,
                           double fps) -> Result<std::unique_ptr<Exporter::Job>> {
            if (self->refuse) return *self->refuse;
            auto record = std::make_shared<FakeJobRecord>();
            record->timeline = timeline;
            record->settings = settings;
            record->url = url;
            record->width = width;
            record->height = height;
            record->fps = fps;
            self->made.push_back(record);
            return std::unique_ptr<Exporter::Job>(std::make_unique<Job>(record));
        };
        return s;
    }
};

// Runs the main loop's pending work (and what that work queues in turn).
inline void settle(int passes = 5) {
    for (int i = 0; i < passes; ++i) QCoreApplication::processEvents();
}

// Runs the main loop until the condition holds (or a minute has passed, a guard against hanging); whether
// it holds.
inline bool settleUntil(const std::function<bool()>& condition) { return spinUntil(condition, 60000); }

// A 1920 × 1080 project with two seconds of a red solid.
inline Project solidProject() {
    Project project;
    project.clips.push_back(solidClip(project, 0, 2, {1, 0, 0, 1}));
    return project;
}

// A sound clip of `asset` on A1.
inline Clip soundClip(const Project& project, const Uuid& asset, double start, double duration) {
    return clipOn(project.audioTracks[0].id, ClipKind::audio, start, duration, asset);
}

// A 160 × 120, 30 fps project of one generated clip with sound, `seconds` long (picture on V1, sound on
// A1), opened in the store. The clip is made once per fixtures folder and length.
inline Project generatedProject(MediaFixtures& fixtures, MediaStore& media, int seconds = 2) {
    const auto clip = fixtures.get("clip" + std::to_string(seconds) + "s.mp4",
                                   joined(videoInput("testsrc2", 160, 120, 30, seconds), sineInput(48000, seconds),
                                          h264Options(), aacOptions(2)));
    Project project;
    project.width = 160;
    project.height = 120;
    project.fps = 30;
    const Uuid asset = addOpened(project, media, clip.string());
    EXPECT_FALSE(asset.isNil());
    project.clips.push_back(videoClip(project, asset, 0, seconds, 0));
    project.clips.push_back(soundClip(project, asset, 0, seconds));
    return project;
}

}  // namespace lumivane::testsupport
