/*
 * Starts one export and polls it to its end, with the deadline read from the caller's clock while
 * the pauses between looks run on the event loop's timers.
 */
#include "selfcheck/ExportInTime.h"

#include "selfcheck/MainLoopWait.h"

namespace lumivane {

namespace {

constexpr std::chrono::milliseconds pollInterval(50);

}  // namespace

std::optional<SelfTestExporter::State> exportInTime(
    SelfTestExporter& exporter, const Project& project, MediaStore& media, const ExportSettings& settings,
    const std::filesystem::path& destination, std::chrono::milliseconds limit,
    const std::function<std::chrono::steady_clock::time_point()>& now) {
    exporter.start(project, media, settings, destination);
    // Read after start() returns, so time spent inside that call does not count against the limit.
    const auto giveUp = now() + limit;
    while (exporter.state().kind == SelfTestExporter::State::Kind::running) {
        // The state is looked at before the clock, so an export that ended during the last pause
        // is returned even when the limit has passed.
        if (now() >= giveUp) {
            exporter.cancel();
            return std::nullopt;
        }
        pauseMainLoop(pollInterval);
    }
    return exporter.state();
}

}  // namespace lumivane
