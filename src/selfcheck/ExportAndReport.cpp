#include "selfcheck/ExportAndReport.h"

#include <system_error>

#include "selfcheck/ExportInTime.h"

namespace lumivane {

bool exportAndReport(SelfTestRun& run, const Project& project, const ExportSettings& settings,
                     const std::filesystem::path& destination) {
    using Kind = SelfTestExporter::State::Kind;
    const std::string name = destination.filename().string();
    if (!run.canExport()) {
        run.log("EXPORT FAIL " + name + ": no export engine");
        return false;
    }
    // What an earlier run left under this name goes first: a group reads back only what it exported
    // itself, and an export that fails here leaves nothing to be taken for its file.
    std::error_code ignored;
    std::filesystem::remove(destination, ignored);
    auto exporter = run.services().makeExporter();
    const auto state = exportInTime(*exporter, project, run.media(), settings, destination, run.limits().exportLimit,
                                    run.limits().exportClock);
    if (!state) {
        run.log("EXPORT FAIL " + name + ": timeout");
        return false;
    }
    if (state->kind == Kind::done) {
        run.log("EXPORT OK " + name);
        return true;
    }
    run.log("EXPORT FAIL " + name + ": " + state->description());
    return false;
}

}  // namespace lumivane
