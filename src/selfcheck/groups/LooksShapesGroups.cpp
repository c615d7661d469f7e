/*
 * Holds three check groups and a generated song. Film print judges the colour errors of a look,
 * grade paste drives an editor through copy, paste and undo, and shapes exports the run's project
 * twice and compares a frame of each. Each group measures first, then writes one line and records
 * one verdict from the same values. The song is computed sample by sample, written to the output
 * folder and analysed on a separate queue, and its outcome is handed back to the caller without a
 * verdict.
 */
#include "selfcheck/groups/LooksShapesGroups.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "editor/EditorModel.h"
#include "model/GradeRecipe.h"
#include "model/ProjectQueries.h"
#include "platform/av/SoundFileWriter.h"
#include "platform/dispatch/DispatchQueue.h"
#include "selfcheck/ExportAndReport.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

// 60 s / 128 = 0.46875 s.
constexpr double beatLength = 0.46875;  // 128 beats a minute
constexpr double halfBeat = beatLength / 2;
constexpr double beatTone = 345.57519189487726;  // 2π × 55 Hz
constexpr std::uint64_t songSeed = 128;

// A clip that is no longer in the project and a clip without a grade both give none, so callers
// cannot tell the two apart.
std::optional<ColorGrade> gradeOf(const Project& project, const Uuid& id) {
    const Clip* found = clip(project, id);
    return found ? found->grade : std::nullopt;
}

}  // namespace

// --- FILM PRINT ----------------------------------------------------------------------------------------

const std::vector<LookSample>& filmPrintSamples() {
    // Built on the first call and kept for the life of the program, which is why a reference can
    // be returned.
    static const std::vector<LookSample> samples{
        {{0.8, 0.55, 0.42}, {0.8603, 0.6593, 0.5182}}, {{0.7, 0.1, 0.12}, {0.6969, 0.1364, 0.1386}},
        {{0.2, 0.5, 0.25}, {0.3269, 0.5724, 0.336}},   {{0.5, 0.5, 0.5}, {0.6021, 0.5987, 0.5938}},
        {{0.1, 0.12, 0.2}, {0.1167, 0.1203, 0.1584}},  {{0.95, 0.93, 0.9}, {0.935, 0.98, 0.9546}},
    };
    return samples;
}

double worstLookError(const std::vector<double>& errors) {
    // With no errors to look at, 1.0 is far above the limit of 0.002, so an empty measurement
    // fails. It also keeps max_element from returning the end iterator, which must not be
    // dereferenced.
    if (errors.empty()) return 1.0;
    return *std::max_element(errors.begin(), errors.end());
}

bool filmPrintPasses(double worst) { return worst < 0.002 && GradeRecipe::forLook("Film print") != nullptr; }

std::string filmPrintLine(double worst) {
    return std::string("FILM PRINT ") + (filmPrintPasses(worst) ? "OK" : "FAIL") +
           " worst=" + ReportText::fixed(worst, 4);
}

void runFilmPrintGroup(SelfTestRun& run) {
    const double worst = worstLookError(lookSampleErrors(filmPrintSamples()));
    run.log(filmPrintLine(worst));
    run.record(filmPrintPasses(worst));
}

// --- GRADE PASTE ---------------------------------------------------------------------------------------

bool sameGrade(const std::optional<ColorGrade>& a, const std::optional<ColorGrade>& b) {
    // If just one side has a grade the result is false. Past this line both are present and can be
    // read.
    if (!a || !b) return !a && !b;
    return *a == *b;
}

GradePasteChecks measureGradePaste() {
    Project project;
    const Uuid v1 = project.videoTracks[0].id, a1 = project.audioTracks[0].id;
    // The two grades differ, so that after the paste and after the undo it is clear which of them
    // a clip carries.
    ColorGrade warm;
    warm.look = "Warm film";
    warm.lookIntensity = 0.6;
    warm.exposure = 0.4;
    warm.saturation = -12;
    ColorGrade darker;
    darker.exposure = -1;
    Clip a = selfTestClip(ClipKind::solid, v1, std::nullopt, 0, 2);
    a.grade = warm;
    Clip b = selfTestClip(ClipKind::solid, v1, std::nullopt, 2, 2);
    b.grade = darker;
    const Clip c = selfTestClip(ClipKind::text, v1, std::nullopt, 4, 2);
    const Clip d = selfTestClip(ClipKind::audio, a1, std::nullopt, 0, 2);
    // b has a grade to be overwritten, c has none, and d is a sound that must stay without one.
    // Each clip covers a different outcome of the same paste.
    project.clips = SharedList<Clip>{a, b, c, d};

    auto editor = makeSelfTestEditor();
    editor->load(project, std::nullopt, false);
    GradePasteChecks checks;
    editor->select({a.id});
    checks.copy = editor->canCopyGrade();
    editor->copyGrade();
    // The selection changes between copy and paste, so the copied grade has to outlast the clip
    // selection it came from.
    editor->select({b.id, c.id, d.id});
    checks.paste = editor->canPasteGrade();
    editor->pasteGrade();
    const Project& now = editor->project();
    // Judged before the undo below, since now refers to the editor's project and not to a snapshot
    // taken here.
    checks.pasted = sameGrade(gradeOf(now, b.id), warm) && sameGrade(gradeOf(now, c.id), warm) &&
                    sameGrade(gradeOf(now, d.id), std::nullopt);
    editor->undo();
    const Project& back = editor->project();
    // A single undo must restore both clips: b returns to exposure -1 and c to no grade at all.
    checks.undo = sameGrade(gradeOf(back, b.id), darker) && sameGrade(gradeOf(back, c.id), std::nullopt);
    return checks;
}

std::string gradePasteLine(const GradePasteChecks& c) {
    using ReportText::of;
    // runGradePasteGroup repeats this condition for the recorded verdict, so a further check has
    // to be added in both places.
    const bool passed = c.copy && c.paste && c.pasted && c.undo;
    return std::string("GRADE PASTE ") + (passed ? "OK" : "FAIL") + " copy=" + of(c.copy) + " paste=" + of(c.paste) +
           " pasted=" + of(c.pasted) + " undo=" + of(c.undo);
}

void runGradePasteGroup(SelfTestRun& run) {
    const GradePasteChecks checks = measureGradePaste();
    run.log(gradePasteLine(checks));
    run.record(checks.copy && checks.paste && checks.pasted && checks.undo);
}

// --- SHAPES --------------------------------------------------------------------------------------------

ExportSettings verticalExportSettings(double x) {
    ExportSettings settings;
    // With the vertical shape this becomes the width: shapesPass expects frames of 1080 × 1920.
    settings.height = 1080;
    settings.includeAudio = false;
    settings.shape = ExportSettings::Shape::vertical;
    settings.reframe = {x, 0.5};
    return settings;
}

double leftVersusRight(const FrameBytes& left, const FrameBytes& right) {
    // 0.0 lies below the limit of 10 in shapesPass, so missing or unequal frames fail. Equal sizes
    // also mean that right is not empty once left is known to have bytes.
    if (left.empty() || left.size() != right.size()) return 0.0;
    return meanByteDifference(left, right);
}

bool shapesPass(const ShapesMeasurement& m) {
    // The sizes alone would match even if the window position had no effect; the difference
    // between the pictures shows that x moved it.
    return m.left.width == 1080 && m.left.height == 1920 && m.right.width == m.left.width &&
           m.right.height == m.left.height && m.difference() > 10;
}

std::string shapesLine(const ShapesMeasurement& m) {
    using ReportText::of;
    return std::string("SHAPES ") + (shapesPass(m) ? "OK" : "FAIL") + " size=(" +
           of(static_cast<double>(m.left.width)) + ", " + of(static_cast<double>(m.left.height)) +
           ") leftVsRight=" + of(m.difference());
}

std::optional<ShapesMeasurement> measureShapesGroup(SelfTestRun& run) {
    if (!run.canExport()) return std::nullopt;
    const auto left = run.outDir() / "vertical_left.mp4";
    const auto right = run.outDir() / "vertical_right.mp4";
    // 0.1 and 0.9 put the window near opposite edges of the picture. The second export runs even
    // when the first has failed.
    const bool leftMade = exportAndReport(run, run.project, verticalExportSettings(0.1), left);
    const bool rightMade = exportAndReport(run, run.project, verticalExportSettings(0.9), right);
    ShapesMeasurement m;
    // Only files these exports made are read: a frame not read has no size, and the group fails.
    if (leftMade) m.left = grabPortraitFrame(left, run.limits().frameLimit);
    if (rightMade) m.right = grabPortraitFrame(right, run.limits().frameLimit);
    run.log(shapesLine(m));
    run.record(shapesPass(m));
    return m;
}

void runShapesGroup(SelfTestRun& run) { (void)measureShapesGroup(run); }

// --- The test song -------------------------------------------------------------------------------------

std::vector<float> testSongSamples() {
    // The engine is drawn from only for samples past the half beat, in order of time. Changing
    // that condition or the order of the loop shifts all later noise, even with the same seed.
    std::mt19937_64 engine(songSeed);
    // Both ends drawn: the upper bound lies just past 0.15.
    std::uniform_real_distribution<double> noise(-0.15, std::nextafter(0.15, 1.0));
    std::vector<float> samples(testSongFrames);
    for (int i = 0; i < testSongFrames; ++i) {
        // t is the time in seconds, k the number of the beat and u the time since it began. For i
        // = 22050, t is 1, k is floor(2.13) = 2 and u is 1 - 0.9375 = 0.0625; beat 2 is not a
        // multiple of 4, so its accent is 0.6.
        const double t = i / static_cast<double>(testSongRate);
        const double k = std::floor(t / beatLength);
        const double u = t - k * beatLength;
        const double accent = std::fmod(k, 4) == 0 ? 0.9 : 0.6;
        // The tone starts at zero with each beat, because the sine uses u and not t. By the half
        // beat at 0.234 s its envelope is down to about 0.0009, so the noise burst stands almost
        // alone.
        double sample = std::exp(-30 * u) * std::sin(beatTone * u) * accent;
        if (u > halfBeat) sample += std::exp(-80 * (u - halfBeat)) * noise(engine);
        samples[static_cast<std::size_t>(i)] = static_cast<float>(sample);
    }
    return samples;
}

SelfTestSong handOverTestSong(SelfTestRun& run) {
    SelfTestSong song{run.outDir() / "beat128.caf", std::nullopt};
    std::error_code ignored;
    // A song left by an earlier run would otherwise be analysed in place of this one if the write
    // failed. The error_code overload reports a failure without throwing.
    std::filesystem::remove(song.file, ignored);
    // A song that can't be written is left to its analysis to find wanting.
    (void)av::writeMonoFloatCaf(song.file, testSongSamples(), testSongRate);
    // The analysis blocks while it reads, so it waits on a queue of its own.
    const auto queue = DispatchQueue::serial("lumivane.song");
    // The task captures its own copy of the path, so it does not depend on song staying alive.
    const auto analysed = awaitWork<std::optional<MusicAnalysis>>(
        *queue, [path = song.file.string()] { return MusicAnalysis::load(path); }, run.limits().importLimit);
    // The outer optional tells whether the wait brought a result, the inner one whether the
    // analysis did. The analysis stays empty in either failing case, and the file path is returned
    // regardless.
    if (analysed) song.analysis = *analysed;
    return song;
}

}  // namespace lumivane
