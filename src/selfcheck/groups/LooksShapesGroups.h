#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MusicAnalysis.h"
#include "export/ExportSettings.h"
#include "model/ColorGrade.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/FrameGrabs.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

// The FILM PRINT, GRADE PASTE and SHAPES groups, and the test song the run hands on to the automatic
// plan.

// --- FILM PRINT ----------------------------------------------------------------------------------------

// Six colours and what the film print look makes of them, to four decimals.
const std::vector<LookSample>& filmPrintSamples();
// The largest error over the samples (1.0 for none).
double worstLookError(const std::vector<double>& errors);
// Below 0.002 and the look "Film print" is built in (looked up only then).
bool filmPrintPasses(double worst);
// "FILM PRINT OK worst=0.0000" (four decimals).
std::string filmPrintLine(double worst);
void runFilmPrintGroup(SelfTestRun& run);

// --- GRADE PASTE ---------------------------------------------------------------------------------------

struct GradePasteChecks {
    bool copy = false;    // one solid selected: its grade can be copied
    bool paste = false;   // a solid, a title and a sound selected: the grade can be pasted
    bool pasted = false;  // the solid and the title took it, the sound did not
    bool undo = false;    // one undo gives the solid its own grade back and the title none
};
// The same grade, or both without one.
bool sameGrade(const std::optional<ColorGrade>& a, const std::optional<ColorGrade>& b);
// On a new editor of its own. Main thread.
GradePasteChecks measureGradePaste();
// "GRADE PASTE OK copy=true paste=true pasted=true undo=true"
std::string gradePasteLine(const GradePasteChecks& checks);
void runGradePasteGroup(SelfTestRun& run);

// --- SHAPES --------------------------------------------------------------------------------------------

// A vertical MP4 1080 wide, without sound, its window at x (0 left, 1 right) and halfway down.
ExportSettings verticalExportSettings(double x);
// The mean absolute byte difference of two frames; 0.0 when the left has no bytes or the lengths differ.
double leftVersusRight(const FrameBytes& left, const FrameBytes& right);

struct ShapesMeasurement {
    PortraitFrame left, right;
    double difference() const { return leftVersusRight(left.bytes, right.bytes); }
};
// The left is 1080 × 1920, the right the same size, and their pictures differ by more than 10.
bool shapesPass(const ShapesMeasurement& m);
// "SHAPES OK size=(1080.0, 1920.0) leftVsRight=41.3"
std::string shapesLine(const ShapesMeasurement& m);
// Exports "vertical_left.mp4" and "vertical_right.mp4" of the run's project, grabs their frames at 1 s,
// writes the line and records it; the measurement comes back so that the frames can be looked at (none
// when left out: the run cannot export). Main thread.
std::optional<ShapesMeasurement> measureShapesGroup(SelfTestRun& run);
void runShapesGroup(SelfTestRun& run);

// --- The test song -------------------------------------------------------------------------------------

// 40 s of mono sound at 22,050 Hz, 128 beats a minute: a decaying 55 Hz beat every 0.46875 s (0.9 on
// the first of each four, else 0.6) and a short noise burst in the second half of each beat. The noise
// is drawn evenly from -0.15 to 0.15 with a fixed seed, so every song is the same. Any thread.
inline constexpr int testSongRate = 22050;
inline constexpr int testSongFrames = 882000;
std::vector<float> testSongSamples();

// What the run hands to the automatic plan: the song's file and its analysis (none when it could not be
// analysed).
// Removes any "beat128.caf" in the output folder, writes the song there (a failed write is ignored) and
// waits, with the event loop running, for its analysis made off the main thread. Prints nothing and
// records nothing. Main thread.
SelfTestSong handOverTestSong(SelfTestRun& run);

}  // namespace lumivane
