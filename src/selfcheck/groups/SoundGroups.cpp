/*
 * Runs the sound-related self-test groups: each run function takes measurements, logs one line
 * and, except for ducking, records a verdict. Measuring, judging and wording are separate
 * functions, and the logged OK or FAIL and the recorded result come from the same condition. The
 * ducking and loudness groups first export a WAVE file and do nothing when the run cannot export.
 * Placement needs nothing from the run but its log and record, while scrub and meters work on a
 * copy of the run's project together with its media store.
 */
#include "selfcheck/groups/SoundGroups.h"

#include <cmath>
#include <memory>

#include "media/MediaStore.h"
#include "selfcheck/MediaStretch.h"
#include "model/Gaps.h"
#include "model/ProjectQueries.h"
#include "platform/av/Composition.h"
#include "playback/AudioScrubber.h"
#include "playback/MeterState.h"
#include "render/BuiltTimeline.h"
#include "selfcheck/ExportAndReport.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

// Serves as both the export's target and the centre of the pass range, so the two cannot drift
// apart.
constexpr double loudnessTarget = -14;

// Loudness comes first and peak second; both formatters in loudnessLine are handed this same pair.
std::optional<std::pair<double, double>> asPair(const std::optional<LoudnessReading>& measured) {
    if (!measured) return std::nullopt;
    return std::pair{measured->loudness, measured->peak};
}

}  // namespace

ExportSettings soundExportSettings(std::optional<double> loudness) {
    ExportSettings settings;
    settings.format = ExportSettings::Format::wav;
    settings.loudness = loudness;
    return settings;
}

// The project is taken by value, so the edit reaches only this copy. The size check must come
// first, since the code below uses tracks 0 and 1.
Project duckedUnderFirstTrack(Project project) {
    if (project.audioTracks.size() < 2) return project;
    Track& ducked = project.audioTracks.edit(1);
    // The link is by track id, not by position in the list.
    ducked.duckUnder = project.audioTracks[0].id;
    ducked.duckDB = -18;
    return project;
}

std::string duckLine(const std::vector<SoundSpan>& spans) {
    std::vector<std::pair<double, double>> pairs;
    for (const SoundSpan& span : spans) pairs.emplace_back(span.start, span.end);
    return "DUCK spans=" + ReportText::quoted(spanTexts(pairs));
}

// The meter takes a composition, not a file, so the track is laid alone into a new composition at
// 0 s. The loop returns at the first audio track and never looks at later ones.
std::optional<LoudnessReading> fileLoudness(const std::filesystem::path& file) {
    auto probed = av::probeMediaFile(file.string());
    if (!probed) return std::nullopt;
    // Shared, because the inserted source names the file info together with the track. The loop's
    // `track` also refers into it, so it has to live as long as the loop.
    auto info = std::make_shared<const av::MediaFileInfo>(std::move(*probed));
    for (const av::TrackInfo& track : info->tracks) {
        if (track.type != av::TrackType::audio) continue;
        av::Composition composition;
        av::CompositionTrack* into = composition.addTrack(av::TrackType::audio);
        if (into) {
            // A start and a duration, not a start and an end.
            const av::MediaTimeRange whole{av::MediaTime::fromSeconds(track.range.start),
                                           av::MediaTime::fromSeconds(track.range.duration)};
            // A failed insertion leaves the track empty, which measures as no sound.
            (void)into->insertTimeRange(whole, {info, track}, av::MediaTime::fromSeconds(0));
        }
        return LoudnessMeter::integratedLoudness(composition, nullptr);
    }
    return std::nullopt;
}

// With -14.5 the distance is 0.5 and the first test passes. With -16 and a peak of -1.0 the second
// one does, as the peak left no room for more gain; -16 with a peak of -3 fails both.
bool loudnessPasses(const std::optional<LoudnessReading>& measured) {
    if (!measured) return false;
    return std::fabs(measured->loudness - loudnessTarget) < 0.6 || measured->peak > -1.3;
}

std::string loudnessLine(const std::optional<LoudnessReading>& measured) {
    return std::string("LOUDNESS ") + (loudnessPasses(measured) ? "OK" : "FAIL") +
           " lufs=" + formatLoudnessValue(asPair(measured)).value_or("-") +
           " peak=" + formatPeakValue(asPair(measured)).value_or("-");
}

// The export's result is dropped, so the DUCK line is written even when the export fails. The
// spans come from the run's own project, not from the ducked copy.
void runDuckGroup(SelfTestRun& run) {
    if (!run.canExport()) return;
    (void)exportAndReport(run, duckedUnderFirstTrack(run.project), soundExportSettings(std::nullopt),
                          run.outDir() / "ducked.wav");
    std::vector<SoundSpan> spans;
    // Without an audio track the spans stay empty and the line is still written.
    if (!run.project.audioTracks.empty())
        spans = LoudnessMeter::soundSpans(run.project.audioTracks[0].id, run.project, waveformPeaks(run.media()));
    run.log(duckLine(spans));
}

void runLoudnessGroup(SelfTestRun& run) {
    if (!run.canExport()) return;
    const auto file = run.outDir() / "loud_14.wav";
    // Only a file this export made is measured: without one there is no reading and the group fails.
    const bool made = exportAndReport(run, run.project, soundExportSettings(loudnessTarget), file);
    // Two optionals are nested here: the outer one is empty without an export or without a result
    // from the wait, the inner one when the file gave no reading. The job captures the path by
    // value, so it doesn't depend on this function's variable.
    const auto measured = made ? awaitWork<std::optional<LoudnessReading>>(
                                     MediaStore::workQueue(), [file] { return fileLoudness(file); }, run.limits().importLimit)
                               : std::nullopt;
    // Flattens both kinds of "nothing" into one, which fails the verdict.
    const std::optional<LoudnessReading> reading = measured ? *measured : std::nullopt;
    run.log(loudnessLine(reading));
    run.record(loudnessPasses(reading));
}

bool placementPasses() {
    Project project;
    // Relies on a new project having at least two video tracks.
    const Uuid first = project.videoTracks[0].id, second = project.videoTracks[1].id;
    project.clips = SharedList<Clip>{selfTestClip(ClipKind::solid, first, std::nullopt, 0, 10)};
    // Has to be asked before the second clip is added, since it tests the empty track.
    const auto empty = freeVideoSlot(project, 2, 5);
    // Start 1 and duration 3, so the track is taken from 1 to 4 s; an item at 2 would overlap it
    // and the first free start is 4.
    project.clips.push_back(selfTestClip(ClipKind::solid, second, std::nullopt, 1, 3));
    const auto behind = freeVideoSlot(project, 2, 5);
    // Both slots are tested before they are read. Exact comparison works because whole seconds are
    // represented exactly in a double.
    return empty && behind && empty->track == second && behind->track == second && empty->start == 2.0 &&
           behind->start == 4.0;
}

void runPlacementGroup(SelfTestRun& run) {
    const bool passed = placementPasses();
    run.log(passed ? "PLACEMENT OK" : "PLACEMENT FAIL");
    run.record(passed);
}

// If `ready` first answers true on the third question, the result is 2. After the last allowed
// pause `ready` isn't asked again, so a result equal to `most` doesn't tell whether it became
// ready. With `most` at 0 it is never asked.
int pausesUntil(const std::function<bool()>& ready, const std::function<void()>& pause, int most) {
    int pauses = 0;
    while (pauses < most && !ready()) {
        pause();
        ++pauses;
    }
    return pauses;
}

bool scrubPasses(const ScrubMeasurement& m) { return m.end == 0 && m.ready && m.peak > 0.01f; }

std::string scrubLine(const ScrubMeasurement& m) {
    using ReportText::of;
    return std::string("AUDIO SCRUB ") + (scrubPasses(m) ? "OK" : "FAIL") + " ready=" + of(m.ready) +
           " after=" + of(m.waitMs) + "ms peak=" + of(m.peak) + " end=" + of(m.end);
}

void runAudioScrubGroup(SelfTestRun& run) {
    AudioScrubber scrubber({}, selfTestOutput());
    const Project copy = run.project;
    scrubber.rebuild(copy, run.media());
    ScrubMeasurement m;
    const int pauses = pausesUntil([&] { return scrubber.ready(); },
                                   [&] { pauseMainLoop(run.limits().scrubPause); }, mediaPacing::scrubPauses);
    // Counted, not clocked: 3 pauses of 50 ms give 150.
    m.waitMs = pauses * static_cast<int>(mediaPacing::scrubPause.count());
    // Asked afresh because the wait may have ended by reaching its limit.
    m.ready = scrubber.ready();
    m.peak = scrubber.peak(1.5, 0.05);
    m.end = scrubber.peak(duration(copy) + 1, 0.05);
    run.log(scrubLine(m));
    run.record(scrubPasses(m));
}

// One MeterState goes through both phases, so the order matters: the stopped update must follow
// the playing ones to show that a lit and clipped meter empties in a single update.
MeterChecks measureMeters(const Project& project, MediaStore& media) {
    Project loud = project;
    // The boost is there to drive the master into clipping. With fewer than two audio tracks
    // nothing is raised.
    if (loud.audioTracks.size() > 1) loud.audioTracks.edit(1).gainDB = 30;
    MeterState meters;
    for (int i = 0; i < 5; ++i) meters.update(loud, media, true, 2.0);
    MeterChecks checks;
    // Read before the stopped update below, which is expected to clear both values.
    checks.lit = meters.master().level > -20 && meters.master().clipped;
    meters.update(loud, media, false, 2.0);
    checks.emptyOnStop =
        meters.master().level == -60 && !meters.master().clipped && allMetersSilent(meters.tracks());
    return checks;
}

std::string metersLine(const MeterChecks& checks) {
    using ReportText::of;
    return std::string("METERS ") + (checks.lit && checks.emptyOnStop ? "OK" : "FAIL") + " lit=" + of(checks.lit) +
           " emptyOnStop=" + of(checks.emptyOnStop);
}

void runMetersGroup(SelfTestRun& run) {
    const MeterChecks checks = measureMeters(run.project, run.media());
    run.log(metersLine(checks));
    run.record(checks.lit && checks.emptyOnStop);
}

}  // namespace lumivane
