#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "export/ExportSettings.h"
#include "model/Project.h"
#include "playback/LoudnessMeter.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class MediaStore;

// The sound groups of the self-test: ducking, loudness, where new clips land, the scrub sound and the
// level meters. Each works on a copy of the run's project (or one of its own) and leaves the project
// and the media store as they were.

// --- DUCK and LOUDNESS ---------------------------------------------------------------------------------

// A WAVE export of the whole project at source size, to a loudness target or as mixed.
ExportSettings soundExportSettings(std::optional<double> loudness);

// The project with its second audio track ducked 18 dB under its first; unchanged without two audio
// tracks.
Project duckedUnderFirstTrack(Project project);

// "DUCK spans=[...]": each span as "%.2f-%.2f" in double quotes.
std::string duckLine(const std::vector<SoundSpan>& spans);

// The loudness and peak of a sound file's first audio track, read on its own. None when the file can't
// be read, holds no sound track or its sound stays below the gates. Blocks; any thread.
std::optional<LoudnessReading> fileLoudness(const std::filesystem::path& file);

// Within 0.6 LU of -14 LUFS, or stopped by the peak limit (a peak above -1.3 dB); both strict. No
// measurement fails.
bool loudnessPasses(const std::optional<LoudnessReading>& measured);
// "LOUDNESS OK lufs=-14.02 peak=-3.10", "-" for both values without a measurement.
std::string loudnessLine(const std::optional<LoudnessReading>& measured);

// Exports the ducked copy to "ducked.wav", then writes where the first audio track is heard in the
// project as it is. No verdict. Left out when the run cannot export. Main thread.
void runDuckGroup(SelfTestRun& run);
// Exports the project to -14 LUFS as "loud_14.wav", measures the file and records the verdict. Left
// out when the run cannot export. Main thread.
void runLoudnessGroup(SelfTestRun& run);

// --- PLACEMENT -----------------------------------------------------------------------------------------

// A 5 s item asked for at 2 s lands on the empty second video track at 2.0 while the first holds a
// 0-10 s solid, and at 4.0 once the second holds a 1-4 s solid. Any thread.
bool placementPasses();
// Writes "PLACEMENT OK" or "PLACEMENT FAIL" and records it.
void runPlacementGroup(SelfTestRun& run);

// --- AUDIO SCRUB ---------------------------------------------------------------------------------------

// Asks `ready` first and pauses only while it is false, at most `most` times; the number of pauses taken.
int pausesUntil(const std::function<bool()>& ready, const std::function<void()>& pause, int most);

struct ScrubMeasurement {
    bool ready = false;
    int waitMs = 0;   // pauses × 50
    float peak = 0;   // of the mix from 1.5 s over 0.05 s
    float end = 0;    // of the mix 1 s past the project's end over 0.05 s
};
// Ready, sound inside the edit (peak above 0.01) and silence past its end (exactly 0).
bool scrubPasses(const ScrubMeasurement& m);
// "AUDIO SCRUB OK ready=true after=150ms peak=0.25 end=0.0"
std::string scrubLine(const ScrubMeasurement& m);
// Renders the scrub sound of a copy of the run's project with a scrubber of its own (silent output),
// waits for it in at most 100 pauses (of the run's scrub pause, 50 ms), measures, writes the line and
// records it. Main thread.
void runAudioScrubGroup(SelfTestRun& run);

// --- METERS --------------------------------------------------------------------------------------------

struct MeterChecks {
    bool lit = false;          // after five playing updates at 2.0 s: master above -20 dB and clipped
    bool emptyOnStop = false;  // after one stopped update: master at -60 dB, not clipped, tracks silent
};
// On a copy of the project whose second audio track is raised by 30 dB. Main thread (reads the store).
MeterChecks measureMeters(const Project& project, MediaStore& media);
// "METERS OK lit=true emptyOnStop=true"
std::string metersLine(const MeterChecks& checks);
void runMetersGroup(SelfTestRun& run);

}  // namespace lumivane
