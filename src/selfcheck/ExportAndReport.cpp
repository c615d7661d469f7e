#include "selfcheck/ExportAndReport.h"

#include <chrono>

#include "selfcheck/MainLoopWait.h"

namespace lumivane {

namespace {

constexpr std::chrono::milliseconds pollInterval(50);

}  // namespace

bool exportAndReport(SelfTestRun& run, const Project& project, const SelfTestExportSettings& settings,
                     const std::filesystem::path& destination) {
    using Kind = SelfTestExporter::State::Kind;
    const std::string name = destination.filename().string();
    if (!run.canExport()) {
        run.log("EXPORT FAIL " + name + ": no export engine");
        return false;
    }
    auto exporter = run.services().makeExporter();
    exporter->start(project, run.media(), settings, destination);
    const auto giveUp = std::chrono::steady_clock::now() + run.limits().exportLimit;
    while (exporter->state().kind == Kind::running) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            exporter->cancel();
            run.log("EXPORT FAIL " + name + ": timeout");
            return false;
        }
        pauseMainLoop(pollInterval);
    }
    const auto state = exporter->state();
    if (state.kind == Kind::done) {
        run.log("EXPORT OK " + name);
        return true;
    }
    run.log("EXPORT FAIL " + name + ": " + state.description());
    return false;
}

}  // namespace lumivane
