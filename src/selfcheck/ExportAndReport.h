#pragma once

#include <filesystem>

#include "export/ExportSettings.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// Exports one project to one file with a new exporter of its own and the run's media store (a file of
// that name, left by an earlier run, is removed first), waits for
// the export to end (looking every 50 ms) and writes one line: "EXPORT OK <file name>", or
// "EXPORT FAIL <file name>: " and the state it ended in (failed("message"), idle), or ": timeout" when
// it was still running at the run's export limit (the export is then cancelled). True when the file
// was made. Main thread; the event loop runs while it waits.
bool exportAndReport(SelfTestRun& run, const Project& project, const ExportSettings& settings,
                     const std::filesystem::path& destination);

}  // namespace lumivane
