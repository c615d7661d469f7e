/*
 * Checks that the exporter the self-test uses hands its work to the export engine unchanged and
 * reports back what the engine says. The settings and cancel tests give it FakeJobs, which records
 * the jobs made, so they can look at what arrived without encoding anything. The refusal tests use
 * the default services, and there the project is turned down before any file is needed.
 */
#include <gtest/gtest.h>

#include "export/ExportTestSupport.h"
#include "media/MediaStore.h"
#include "selfcheck/EngineSelfTestExporter.h"

namespace lumivane {
namespace {

using namespace testsupport;

// What the engine's job is made with when the self-test starts an export with these settings.
std::optional<ExportSettings> settingsTheEngineReceives(const ExportSettings& asked) {
    // Shared, because the services are made from the same pointer that is read back here after the
    // start.
    auto jobs = std::make_shared<FakeJobs>();
    MediaStore media;
    EngineSelfTestExporter exporter(jobs->services(jobs));
    exporter.start(solidProject(), media, asked, "/tmp/out/film.mp4");
    // Without exactly one job the result is empty, which equals no settings, so the caller's
    // comparison fails instead of an index running past the end.
    if (jobs->made.size() != 1) return std::nullopt;
    return jobs->made[0]->settings;
}

TEST(EngineSelfTestExporter, TakesEverySettingOver) {
    EXPECT_EQ(settingsTheEngineReceives({}), ExportSettings()) << "the defaults agree";

    ExportSettings asked;
    asked.height = 2160;
    asked.codec = ExportSettings::Codec::hevc;
    asked.quality = ExportSettings::Quality::web;
    asked.includeAudio = false;
    asked.loudness = -14;
    asked.reframe = {0.25, 0.75};
    asked.rangeOnly = true;
    // Only the shape changes between rounds; the fields set above stay, so the whole settings
    // value is compared four times.
    for (const auto shape : {ExportSettings::Shape::original, ExportSettings::Shape::vertical,
                             ExportSettings::Shape::square, ExportSettings::Shape::portrait}) {
        asked.shape = shape;
        EXPECT_EQ(settingsTheEngineReceives(asked), asked) << static_cast<int>(shape);
    }
}

TEST(EngineSelfTestExporter, ReportsTheEnginesRefusal) {
    MediaStore media;
    EngineSelfTestExporter exporter;
    exporter.start(Project(), media, {}, "/tmp/nothing.mp4");
    EXPECT_EQ(exporter.state().description(), "failed(\"The timeline is empty.\")");

    // A WAV reaches the engine as a WAV: a timeline without sound is refused as one.
    EngineSelfTestExporter wavExporter;
    ExportSettings wav;
    wav.format = ExportSettings::Format::wav;
    wavExporter.start(solidProject(), media, wav, "/tmp/nothing.wav");
    EXPECT_EQ(wavExporter.state().description(), "failed(\"There's no audio on the timeline.\")");
}

TEST(EngineSelfTestExporter, CancelStopsTheRunningJob) {
    auto jobs = std::make_shared<FakeJobs>();
    MediaStore media;
    EngineSelfTestExporter exporter(jobs->services(jobs));
    exporter.start(solidProject(), media, {}, "/tmp/out/film.mp4");
    // Asserted rather than expected, since made[0] is read below.
    ASSERT_EQ(jobs->made.size(), 1u);
    EXPECT_EQ(exporter.state().kind, SelfTestExporter::State::Kind::running);
    exporter.cancel();
    EXPECT_TRUE(jobs->made[0]->cancelled);
    // The job is told to cancel at once, but the exporter's state may leave running only later, so
    // the test waits for it before reading the final state.
    ASSERT_TRUE(settleUntil([&] { return exporter.state().kind != SelfTestExporter::State::Kind::running; }));
    EXPECT_EQ(exporter.state().kind, SelfTestExporter::State::Kind::idle);
}

}  // namespace
}  // namespace lumivane
