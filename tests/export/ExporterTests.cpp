/*
 * Drives the exporter from request to final state, first on fake jobs whose progress and outcome
 * the tests supply, then on the real job with the written files probed. An export is refused at
 * once, starts its job at once, or stays running while files open, reversed sound is made or
 * loudness is measured. Those waits and the job outcomes arrive through the main loop, so a test
 * has to turn the loop before it looks at the result. An export that is cancelled ends idle, not
 * failed.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <cmath>
#include <optional>

#include "ExportTestSupport.h"
#include "export/ProbedFile.h"
#include "media/MediaStore.h"
#include "platform/TempFolder.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Kind = Exporter::State::Kind;

// The fakes are shared because the services closure keeps its own reference to them. No file
// appears at the url: a fake job only records it.
struct ExporterTest : ::testing::Test {
    std::shared_ptr<FakeJobs> jobs = std::make_shared<FakeJobs>();
    MediaStore media;
    const std::filesystem::path url = "/tmp/out/film.mp4";
};

// A solid needs no file opened, no reversed sound and no measurement, so the job exists as soon as
// exportTo returns and no loop turn is needed before checking it.
TEST_F(ExporterTest, RunsOneJobAtTheOutputSizeAndPublishesProgressAndTheFile) {
    Exporter exporter(jobs->services(jobs));
    ExportSettings settings;
    settings.height = 720;
    exporter.exportTo(solidProject(), media, settings, url);
    ASSERT_EQ(jobs->made.size(), 1u);
    EXPECT_EQ(exporter.state(), Exporter::State::running());
    // The reference stays valid even if the list of jobs grows, because the list holds pointers to
    // the records.
    const FakeJobRecord& job = *jobs->made[0];
    EXPECT_EQ(job.width, 1280);
    EXPECT_EQ(job.height, 720);
    EXPECT_EQ(job.fps, 30);
    EXPECT_EQ(job.url, url);
    EXPECT_EQ(job.timeline.duration, 2);

    exporter.exportTo(solidProject(), media, settings, "/tmp/out/other.mp4");
    EXPECT_EQ(jobs->made.size(), 1u) << "a second export while one runs is ignored";

    job.progress(0.4);
    job.progress(0.2);  // a late report never moves progress back
    EXPECT_DOUBLE_EQ(exporter.progress(), 0.4);

    // The outcome is posted to the main loop, not delivered inside this call, so the state changes
    // only once the loop below has run.
    jobs->made[0]->complete({});
    ASSERT_TRUE(settleUntil([&] { return exporter.state().kind != Kind::running; }));
    EXPECT_EQ(exporter.state(), Exporter::State::done(url));
    // The last report accepted was 0.4; reaching 1 comes from the export ending well, not from the
    // job's reports.
    EXPECT_EQ(exporter.progress(), 1);
    EXPECT_EQ(exporter.job(), nullptr);

    // The finished state stays, with its file, until this call returns the exporter to idle.
    exporter.resetIfFinished();
    EXPECT_EQ(exporter.state(), Exporter::State::idle());
}

// The first three rows end before a job is kept, the last two after one has started. A cancel is
// reported by the job as an error too, but must end idle with no message to show.
TEST_F(ExporterTest, RefusalsAndJobOutcomesEndInTheirStates) {
    struct Case {
        const char* name;
        Project project;
        ExportSettings::Format format;
        // The fake returns this error before it records anything, so a refused job leaves the list
        // empty.
        std::optional<Error> refuse;         // making the job fails
        // An empty value means that no job is expected to start. That differs from a result
        // without an error, which would mean a job that ended well.
        std::optional<Result<void>> outcome; // how the started job ends
        Exporter::State expected;
    };
    const Error failed = makeError(ErrorKind::failed, "Couldn't write the file.");
    const Case cases[] = {
        {"empty timeline", Project(), ExportSettings::Format::mp4, {}, {}, Exporter::State::failed("The timeline is empty.")},
        {"WAV without sound", solidProject(), ExportSettings::Format::wav, {}, {},
         Exporter::State::failed("There's no audio on the timeline.")},
        {"job refused", solidProject(), ExportSettings::Format::mp4,
         makeError(ErrorKind::unsupported, "This resolution isn't supported by the encoder."), {},
         Exporter::State::failed("This resolution isn't supported by the encoder.")},
        {"job failed", solidProject(), ExportSettings::Format::mp4, {}, Result<void>(failed),
         Exporter::State::failed("Couldn't write the file.")},
        {"job cancelled", solidProject(), ExportSettings::Format::mp4, {},
         Result<void>(makeError(ErrorKind::cancelled, "Cancelled.")), Exporter::State::idle()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes are shared by all rows, so the jobs and the refusal of the row before must be
        // replaced before the next exporter is made.
        jobs->made.clear();
        jobs->refuse = c.refuse;
        Exporter exporter(jobs->services(jobs));
        ExportSettings settings;
        settings.format = c.format;
        exporter.exportTo(c.project, media, settings, url);
        if (c.outcome) {
            ASSERT_EQ(jobs->made.size(), 1u);
            jobs->made[0]->complete(*c.outcome);
            settleUntil([&] { return exporter.state().kind != Kind::running; });
        } else {
            // No loop turn comes before this: a refusal has to be settled by the time exportTo
            // returns.
            EXPECT_TRUE(jobs->made.empty());
        }
        EXPECT_EQ(exporter.state(), c.expected);
        EXPECT_EQ(exporter.job(), nullptr);
    }
}

// The canvas is scaled to fill the output and the surplus width is cropped at the reframe
// position. For 1080 × 1920 out of 16:9, the canvas becomes 1920 × 16 / 9 ≈ 3413 wide, leaving
// 3413 − 1080 = 2333 to spare: position 0 gives offset 0 and position 1 gives 2333. The square has
// 711 − 400 = 311 to spare, and half of that is 155.5.
TEST_F(ExporterTest, ReframesOnlyWhenTheOutputShapeDiffersFromTheCanvas) {
    struct Case {
        ExportSettings::Shape shape;
        std::optional<std::int64_t> height;
        double reframeX;
        double width, outHeight, canvasWidth, offsetX;
    };
    const Case cases[] = {
        {ExportSettings::Shape::vertical, {}, 0, 1080, 1920, 3413, 0},
        {ExportSettings::Shape::vertical, {}, 1, 1080, 1920, 3413, 2333},
        {ExportSettings::Shape::original, 720, 1, 1280, 720, 1280, 0},    // same shape: nothing cropped
        {ExportSettings::Shape::square, 400, 0.5, 400, 400, 711, 155.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.outHeight) + " at " + std::to_string(c.reframeX));
        jobs->made.clear();
        Exporter exporter(jobs->services(jobs));
        ExportSettings settings;
        settings.shape = c.shape;
        settings.height = c.height;
        // Only the horizontal position varies, because the 16:9 canvas has surplus width and no
        // surplus height for the narrower shapes.
        settings.reframe = {c.reframeX, 0.5};
        exporter.exportTo(solidProject(), media, settings, url);
        ASSERT_EQ(jobs->made.size(), 1u);
        const FakeJobRecord& job = *jobs->made[0];
        EXPECT_EQ(job.width, c.width);
        EXPECT_EQ(job.height, c.outHeight);
        // The crop is read from the timeline handed to the job, since the job's own width and
        // height give only the final frame.
        const TimelineInstruction& in = job.timeline.instruction();
        EXPECT_EQ(in.canvasWidth, c.canvasWidth);
        EXPECT_DOUBLE_EQ(in.offsetX, c.offsetX);
    }
}

// The gain is the smaller of the distance to the target and the room below the peak limit. At −20
// LUFS with a −3 dB peak the target asks for +6, but the peak allows only −1 − (−3) = +2. At −10
// LUFS the target asks for −4, and lowering is not limited by the peak.
TEST_F(ExporterTest, LoudnessPassMovesEveryAudioTrackByOneGain) {
    struct Case {
        std::optional<LoudnessReading> reading;
        double expectedGain;
    };
    // −14 LUFS asked for: a quiet mix rises until its peak reaches −1 dB; a loud one comes down to the
    // target; without a measurement the levels stay as mixed.
    const Case cases[] = {{LoudnessReading{-20, -3}, 2}, {LoudnessReading{-10, -0.5}, -4}, {std::nullopt, 0}};
    Project project;
    const Uuid sound = addFakeSound(project, media, 4);
    project.clips.push_back(soundClip(project, sound, 0, 2));
    Clip second = soundClip(project, sound, 0, 2);
    second.trackID = project.audioTracks[1].id;
    project.clips.push_back(second);
    // A different level on the second track shows that the gain is added to each track's own
    // level: with +2, this one ends at −4 dB, not at a level common to both.
    project.audioTracks.edit(1).gainDB = -6;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedGain);
        jobs->made.clear();
        Exporter::Services services = jobs->services(jobs);
        services.measure = [&](const BuiltTimeline& timeline) {
            EXPECT_TRUE(timeline.hasAudio);
            // The timeline built for measuring has a picture only 16 wide, not the 1920 of the
            // canvas, as only its sound is wanted.
            EXPECT_EQ(timeline.videoComposition.renderWidth, 16);
            return c.reading;
        };
        Exporter exporter(services);
        ExportSettings settings;
        settings.loudness = -14;
        exporter.exportTo(project, media, settings, url);
        EXPECT_EQ(exporter.state(), Exporter::State::running()) << "running while measuring";
        // The job is made only after the reading is back. Waiting for it also means that the
        // callback, which refers to this row, has run before the row's locals go away.
        ASSERT_TRUE(settleUntil([&] { return !jobs->made.empty(); }));
        const BuiltTimeline& built = jobs->made[0]->timeline;
        ASSERT_TRUE(built.audioMix);
        for (std::size_t track = 0; track < 2; ++track) {
            const double before = project.audioTracks[track].gainDB;
            // The mix is keyed by the built timeline's tracks, so the project's track id has to be
            // mapped to its built track first.
            const auto* input = built.audioMix->parameters(built.audioTracks.at(project.audioTracks[track].id));
            ASSERT_TRUE(input);
            // The mix holds linear factors, so the value at 1 s, inside both clips, is turned back
            // into decibels: a factor of about 0.631 is −4 dB.
            EXPECT_NEAR(20 * std::log10(input->volumeAt(1)), before + c.expectedGain, 1e-3) << "track " << track;
        }
    }
}

// Both blocks ask for a loudness target, so a skipped measurement is due to the missing sound and
// not to the setting. The counter runs on across the blocks.
TEST_F(ExporterTest, LoudnessIsNotMeasuredWithoutSoundOrAfterACancel) {
    Project project;
    const Uuid sound = addFakeSound(project, media, 4);
    project.clips.push_back(soundClip(project, sound, 0, 2));
    project.clips.push_back(solidClip(project, 0, 2, {0, 0, 1, 1}));
    // Atomic, so that the count holds even when the measurement runs on another thread.
    std::atomic<int> measured{0};
    Exporter::Services services = jobs->services(jobs);
    services.measure = [&](const BuiltTimeline&) {
        ++measured;
        return std::optional<LoudnessReading>(LoudnessReading{-20, -3});
    };

    {  // an MP4 without sound: no measurement, no sound written
        Exporter exporter(services);
        ExportSettings settings;
        settings.loudness = -14;
        settings.includeAudio = false;
        exporter.exportTo(project, media, settings, url);
        // The job is there without a loop turn, which also shows that no measurement was waited
        // for.
        ASSERT_EQ(jobs->made.size(), 1u);
        EXPECT_FALSE(jobs->made[0]->timeline.hasAudio);
        EXPECT_EQ(measured, 0);
    }
    {  // a cancel while measuring: the measurement ends, then idle and nothing written
        jobs->made.clear();
        Exporter exporter(services);
        ExportSettings settings;
        settings.loudness = -14;
        exporter.exportTo(project, media, settings, url);
        // Set before the loop has turned, so the exporter cannot yet have taken up the reading and
        // made the job.
        exporter.measuringCancelled = true;
        ASSERT_TRUE(settleUntil([&] { return exporter.state().kind != Kind::running; }));
        // The cancel does not prevent the measurement from being run; its reading is dropped and
        // no job follows.
        EXPECT_EQ(measured, 1);
        EXPECT_EQ(exporter.state(), Exporter::State::idle());
        EXPECT_TRUE(jobs->made.empty());
    }
}

// Reversed sound that can't be made (its file is missing) is waited for once; the export then goes on
// without it instead of waiting again and again.
TEST_F(ExporterTest, WaitsForReversedSoundOnceThenExportsWithoutIt) {
    Project project;
    const Uuid sound = addFakeSound(project, media, 4);
    Clip clip = soundClip(project, sound, 0, 2);
    clip.reversed = true;
    project.clips.push_back(clip);
    // The solid keeps a picture on the timeline, so there is still something to export when the
    // sound is left out.
    project.clips.push_back(solidClip(project, 0, 2, {0, 0, 1, 1}));
    // The wait happens only while the store lacks the reversed sound, so this has to hold before
    // the export is asked for.
    ASSERT_TRUE(media.needsReversedAudio(project));

    Exporter exporter(jobs->services(jobs));
    exporter.exportTo(project, media, ExportSettings(), url);
    EXPECT_EQ(exporter.state(), Exporter::State::running()) << "running while the sound is made";
    EXPECT_TRUE(jobs->made.empty());
    // The job is made once the attempt at the sound has ended, though that attempt failed.
    ASSERT_TRUE(settleUntil([&] { return !jobs->made.empty(); }));
    // The build asks the store for the sound again (for later); the export does not wait for that.
    settleUntil([&] { return media.reverseJobs.empty(); });
    // Still one job after the later attempt has ended as well: its end must not start the export a
    // second time.
    EXPECT_EQ(jobs->made.size(), 1u);
    EXPECT_TRUE(media.needsReversedAudio(project)) << "the sound could not be made";
    EXPECT_EQ(exporter.state(), Exporter::State::running());

    // A cancel during the wait: the wait ends, then idle, nothing written.
    jobs->made.clear();
    // A second exporter is needed because the first is still running its job and would ignore the
    // request. The store still lacks the sound, so this one has to wait as well.
    Exporter cancelled(jobs->services(jobs));
    cancelled.exportTo(project, media, ExportSettings(), url);
    // The same flag that ends a loudness measurement also ends the wait for reversed sound.
    cancelled.measuringCancelled = true;
    ASSERT_TRUE(settleUntil([&] { return cancelled.state().kind != Kind::running; }));
    EXPECT_EQ(cancelled.state(), Exporter::State::idle());
    EXPECT_TRUE(jobs->made.empty());
}

// Real files, written by the export job: what the exporter passes on shows in the file.
class ExporterFileTest : public MediaFixtureSuite {
protected:
    // The store and the folder live for one test, so the rows of a table share them and need file
    // names of their own.
    MediaStore media;
    TempFolder out;

    // What ffprobe finds in the project exported through the real job as `file` in the output folder,
    // once the export has ended done with its progress at 1; none (and a test failure) when it ended
    // otherwise.
    std::optional<nlohmann::json> exported(const Project& project, const ExportSettings& settings, const char* file) {
        // Made without services, so the real job encodes and writes the file.
        Exporter exporter;
        const auto target = out.path() / file;
        exporter.exportTo(project, media, settings, target);
        // A real encode may outlast the minute that settleUntil allows, so the longer limit is
        // given here. Any state other than running ends the wait, failure and idle included.
        if (!spinUntil([&] { return exporter.state().kind != Kind::running; }, 600000)) {
            ADD_FAILURE() << "the export never ended";
            return std::nullopt;
        }
        // The done state carries its file, so this also fails when the export ended well but at
        // another path.
        if (exporter.state() != Exporter::State::done(target)) {
            ADD_FAILURE() << "the export ended with: " << exporter.state().message;
            return std::nullopt;
        }
        EXPECT_EQ(exporter.progress(), 1);
        return probedFile(target);
    }
};

// The sizes follow from the 160 × 120 canvas: vertical keeps the shorter side as its width, and
// 120 × 16 / 9 = 213.3 becomes the even 214; portrait at 96 is 96 × 5 / 4 = 120 high. The project
// has in and out points in every row, so the vertical row's full 2 seconds show that they count
// only when a range is asked for.
TEST_F(ExporterFileTest, RangeAndShapeExportsHaveTheirSizeLengthAndFormats) {
    struct Case {
        const char* file;
        ExportSettings::Format format;
        ExportSettings::Shape shape;
        std::optional<std::int64_t> height;
        bool rangeOnly;
        int width, outHeight;  // 0 for sound only
        double seconds;
    };
    const Case cases[] = {
        {"range.mp4", ExportSettings::Format::mp4, ExportSettings::Shape::original, {}, true, 160, 120, 1},
        {"vertical.mp4", ExportSettings::Format::mp4, ExportSettings::Shape::vertical, {}, false, 120, 214, 2},
        {"portrait.mp4", ExportSettings::Format::mp4, ExportSettings::Shape::portrait, 96, true, 96, 120, 1},
        {"range.wav", ExportSettings::Format::wav, ExportSettings::Shape::square, {}, true, 0, 0, 1},
    };
    Project project = generatedProject(*fixtures, media);
    project.inPoint = 1.5;  // the ends the wrong way round: the range is 0.5 … 1.5
    project.outPoint = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ExportSettings settings;
        settings.format = c.format;
        settings.shape = c.shape;
        settings.height = c.height;
        settings.rangeOnly = c.rangeOnly;
        // Each row writes a file of its own and checks the sound first, which both formats have.
        const auto probed = exported(project, settings, c.file);
        ASSERT_TRUE(probed);
        const auto sound = streamOf(*probed, "audio");
        ASSERT_TRUE(sound.is_object());
        EXPECT_EQ(sound.value("sample_rate", ""), "48000");
        EXPECT_EQ(sound.value("channels", 0), 2);
        // ffprobe gives durations as text, hence the conversion. One frame at 30 fps is allowed,
        // since a file cannot end between frames.
        EXPECT_NEAR(std::stod((*probed)["format"]["duration"].get<std::string>()), c.seconds, 1.0 / 30);
        const auto video = streamOf(*probed, "video");
        // A WAV must have no video stream at all, whatever shape was set; its row ends here,
        // before the picture checks.
        if (c.width == 0) {
            EXPECT_TRUE(video.is_null());
            EXPECT_EQ(sound.value("codec_name", ""), "pcm_s24le");
            continue;
        }
        ASSERT_TRUE(video.is_object());
        EXPECT_EQ(video.value("codec_name", ""), "h264");
        EXPECT_EQ(video.value("width", 0), c.width);
        EXPECT_EQ(video.value("height", 0), c.outHeight);
        EXPECT_EQ(video.value("r_frame_rate", ""), "30/1");
        EXPECT_EQ(video.value("color_primaries", ""), "bt709");
        EXPECT_EQ(sound.value("codec_name", ""), "aac");
    }
}

// A timeline whose last seconds nothing sounds in, because it ends on a still or on a clip whose media
// is missing: the sound of every export runs to the end of the exported range, silent there, as long as
// the pictures.
// An export asked for while the project's files are still being opened (as just after the project was
// loaded) waits for them and is built knowing their sound; a cancel during the wait ends idle, with
// nothing written.
TEST_F(ExporterFileTest, WaitsForTheFilesBeingOpenedAndBuildsWithTheirSound) {
    // The project is opened in the fixture's store only to get its assets. Each pass then opens
    // them afresh in an empty store, so that the export meets files that are not ready.
    const Project project = generatedProject(*fixtures, media);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "exported");
        MediaStore opening;
        bool opened = false;
        opening.openAssets(project.assets.values(), [&](MediaStore::OpenedAssets) { opened = true; });
        // If the opening were already over, the export would have nothing to wait for and the
        // checks below would prove nothing.
        ASSERT_FALSE(opening.opening.empty());
        auto jobs = std::make_shared<FakeJobs>();
        Exporter exporter(jobs->services(jobs));
        exporter.exportTo(project, opening, ExportSettings(), out / "film.mp4");
        EXPECT_EQ(exporter.state(), Exporter::State::running()) << "running while the files open";
        EXPECT_TRUE(jobs->made.empty());
        // The cancel comes before the loop has turned, so it falls within the wait, when there is
        // no job yet to stop.
        if (cancel) exporter.cancel();
        // Both passes also wait for the opening to finish, because its callback writes to a local
        // of this pass and must have run before that goes away.
        ASSERT_TRUE(settleUntil([&] { return opened && (cancel ? exporter.state().kind != Kind::running : !jobs->made.empty()); }));
        if (cancel) {
            EXPECT_EQ(exporter.state(), Exporter::State::idle());
            EXPECT_TRUE(jobs->made.empty());
        } else {
            ASSERT_EQ(jobs->made.size(), 1u);
            // A timeline built before the files were open would not know of their sound, so this
            // shows that the build came after the wait.
            EXPECT_TRUE(jobs->made[0]->timeline.hasAudio);
            // The fake job is never completed, so the export is still under way here.
            EXPECT_EQ(exporter.state(), Exporter::State::running());
        }
    }
}

// The full edit is 1 + 1.5 = 2.5 seconds and the range from 0.5 to 2.0 is 1.5, of which only the
// first half second has sound. Both endings are written in both formats, and one row asks for a
// loudness target as well, so that its gain is shown not to shorten the sound.
TEST_F(ExporterFileTest, TheSoundRunsToTheEndOfTheExportedRangeThroughStillsAndMissingMedia) {
    enum class Ending { still, missing };
    struct Case {
        const char* file;
        Ending ending;
        ExportSettings::Format format;
        bool rangeOnly;
        std::optional<double> loudness;
        double seconds;
    };
    const auto mp4 = ExportSettings::Format::mp4;
    const auto wav = ExportSettings::Format::wav;
    const Case cases[] = {
        {"still.mp4", Ending::still, mp4, false, {}, 2.5},
        {"missing.mp4", Ending::missing, mp4, false, {}, 2.5},
        {"still.wav", Ending::still, wav, false, {}, 2.5},
        {"missing.wav", Ending::missing, wav, false, {}, 2.5},
        {"range.mp4", Ending::still, mp4, true, {}, 1.5},
        {"range.wav", Ending::missing, wav, true, {}, 1.5},
        {"levelled.mp4", Ending::still, mp4, false, -14.0, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // One second of picture and sound, then 1.5 s of a photo or of a clip (picture and sound) whose
        // file is gone.
        Project project = generatedProject(*fixtures, media, 1);
        MediaAsset ending;
        ending.id = Uuid::random();
        // No file is ever made at this path. The missing clip relies on that, while the still gets
        // its picture straight from the store.
        ending.path = (out.path() / "gone.mp4").string();
        ending.kind = c.ending == Ending::still ? MediaKind::image : MediaKind::video;
        project.assets.push_back(ending);
        if (c.ending == Ending::still) {
            QImage photo(160, 120, QImage::Format_ARGB32_Premultiplied);
            photo.fill(Qt::green);
            // The picture is put into the store by hand under the asset's id, in place of opening
            // a photo from disk.
            media.stills[ending.id] = photo;
            Clip still = clipOn(project, ClipKind::image, 1, 1.5);
            still.assetID = ending.id;
            project.clips.push_back(still);
        } else {
            project.clips.push_back(videoClip(project, ending.id, 1, 1.5, 0));
            // The missing clip has sound on the timeline too, so the silence must come from its
            // absent media and not from an empty track.
            project.clips.push_back(soundClip(project, ending.id, 1, 1.5));
        }
        if (c.rangeOnly) {
            // The range takes in both sides of the join at 1 s: half a second of the generated
            // clip and one second of the ending.
            project.inPoint = 0.5;
            project.outPoint = 2.0;
        }
        ExportSettings settings;
        settings.format = c.format;
        settings.rangeOnly = c.rangeOnly;
        settings.loudness = c.loudness;
        const auto probed = exported(project, settings, c.file);
        ASSERT_TRUE(probed);
        const auto sound = streamOf(*probed, "audio");
        ASSERT_TRUE(sound.is_object()) << probed->dump();
        // A stream without a duration reads as 0 and fails the comparison below, where an empty
        // text would make the conversion throw.
        const double heard = std::stod(sound.value("duration", "0"));
        if (c.format == wav) {
            // Uncompressed sound can be cut at any sample, so the length must be right to one
            // sample at 48 kHz.
            EXPECT_NEAR(heard, c.seconds, 1.0 / 48000);
            continue;
        }
        const auto video = streamOf(*probed, "video");
        ASSERT_TRUE(video.is_object());
        const double seen = std::stod(video.value("duration", "0"));
        EXPECT_NEAR(seen, c.seconds, 1.0 / 30);
        // The sound is held against the measured picture as well as the expected length, since two
        // errors of a frame in opposite directions would put them two frames apart.
        EXPECT_NEAR(heard, seen, 1.0 / 30);
    }
}

}  // namespace
}  // namespace lumivane
