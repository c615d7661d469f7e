#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/Project.h"
#include "selfcheck/SelfTestLog.h"
#include "selfcheck/SelfTestServices.h"

namespace lumivane {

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
    bool allPassed() const { return allPassed_; }

    // Ends the run after the current group; the final line names the reason ("no video asset").
    void endEarly(std::string reason) { earlyEnd_ = std::move(reason); }
    const std::optional<std::string>& earlyEnd() const { return earlyEnd_; }

private:
    std::filesystem::path mediaDir_;
    std::filesystem::path outDir_;
    std::unique_ptr<MediaStore> media_;
    SelfTestServices services_;
    SelfTestLineSink log_;
    SelfTestLimits limits_;
    bool allPassed_ = true;
    std::optional<std::string> earlyEnd_;
};

}  // namespace lumivane
