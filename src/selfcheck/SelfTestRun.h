#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/MusicAnalysis.h"
#include "model/Project.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/SelfTestServices.h"

namespace lumivane {

struct DraftHandOver;
class MediaStore;

// How long one import or export of a run may take before its line fails ("timeout") and the run goes on,
// and how long one asked-for picture (a viewer frame, a frame of a written file) is waited for.
struct SelfTestLimits {
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    std::chrono::milliseconds importLimit = std::chrono::minutes(10);
    std::chrono::milliseconds exportLimit = std::chrono::minutes(30);
    std::chrono::milliseconds frameLimit = std::chrono::seconds(20);
    // The clock the export limit is counted on (checks give one of their own).
    Clock exportClock = [] { return std::chrono::steady_clock::now(); };
    // How long each pause of the scrub sound's poll lets the event loop run; the report counts every pause
    // as 50 ms whatever it lasted (checks on a busy machine give longer ones).
    std::chrono::milliseconds scrubPause = std::chrono::milliseconds(50);
    // How the groups' fixed pauses and polls wait: with the event loop running, so that background work
    // reaches the group's editors meanwhile. However a pause ends, it counts as a full one (checks give one
    // that returns at once and counts).
    std::function<void(std::chrono::milliseconds)> pause = pauseMainLoop;
};

// The test song the media-and-audio checks hand to the automatic-plan check: the file in the output folder
// and its music analysis (none when it could not be analysed).
struct SelfTestSong {
    std::filesystem::path file;
    std::optional<MusicAnalysis> analysis;
};

// The state one self-test run keeps from start to end, shared by its groups: the two folders, the one
// media store every import and export of the run goes through, the self-test project the set-up builds,
// and the pass result of every counting group. Groups that need an editor make their own.
// Main thread only.
class SelfTestRun {
public:
    SelfTestRun(std::filesystem::path mediaDir, std::filesystem::path outDir, SelfTestServices services,
                SelfTestLineSink log = selfTestLog, SelfTestLimits limits = {});
    ~SelfTestRun();
    SelfTestRun(const SelfTestRun&) = delete;
    SelfTestRun& operator=(const SelfTestRun&) = delete;

    const std::filesystem::path& mediaDir() const { return mediaDir_; }  // read, never written
    const std::filesystem::path& outDir() const { return outDir_; }      // never emptied
    MediaStore& media() { return *media_; }
    const SelfTestServices& services() const { return services_; }
    const SelfTestLimits& limits() const { return limits_; }
    bool canExport() const { return static_cast<bool>(services_.makeExporter); }

    // The self-test project: a default project until the set-up fills it; later groups copy from it.
    Project project;

    // Writes one report line.
    void log(std::string_view line) const { log_(line); }

    // Adds one counting group's pass result to the verdict.
    void record(bool passed) { allPassed_ = allPassed_ && passed; }
    // Writes a group's result line and adds its pass result.
    void report(std::string_view line, bool passed) {
        log(line);
        record(passed);
    }
    bool allPassed() const { return allPassed_; }

    // Ends the run after the current group; the final line names the reason ("no video asset").
    void endEarly(std::string reason) { earlyEnd_ = std::move(reason); }
    const std::optional<std::string>& earlyEnd() const { return earlyEnd_; }
    // Ends the run after the current group, which has printed its own FAIL line: nothing follows, not
    // even the final line. Counts as a failure.
    void endWithoutSummary() {
        record(false);
        endedWithoutSummary_ = true;
    }
    bool endedWithoutSummary() const { return endedWithoutSummary_; }

    // The test song, once the media-and-audio checks have written it; read by the checks after them.
    std::optional<SelfTestSong> song;

    // The agent draft the tool-call groups edited, for the closing check of that draft; none when its set-up
    // found no video with sound (that group then wrote its own FAIL line).
    std::shared_ptr<DraftHandOver> draftHandOver;

private:
    std::filesystem::path mediaDir_;
    std::filesystem::path outDir_;
    std::unique_ptr<MediaStore> media_;
    SelfTestServices services_;
    SelfTestLineSink log_;
    SelfTestLimits limits_;
    bool allPassed_ = true;
    std::optional<std::string> earlyEnd_;
    bool endedWithoutSummary_ = false;
};

}  // namespace lumivane
