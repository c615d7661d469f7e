#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "export/ExportSettings.h"
#include "model/Project.h"
#include "selfcheck/SelfTestExporter.h"

namespace lumivane {

class MediaStore;

// Starts the export and waits for it to end, looking at its state every 50 ms with the event loop
// running: the state it ended in (done, failed, or idle when it never started). No answer when it was
// still running at the limit, counted on `now`; it is then cancelled. Main thread.
std::optional<SelfTestExporter::State> exportInTime(
    SelfTestExporter& exporter, const Project& project, MediaStore& media, const ExportSettings& settings,
    const std::filesystem::path& destination, std::chrono::milliseconds limit,
    const std::function<std::chrono::steady_clock::time_point()>& now);

}  // namespace lumivane
