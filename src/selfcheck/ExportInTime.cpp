#include "selfcheck/ExportInTime.h"

#include "selfcheck/MainLoopWait.h"

namespace lumivane {

namespace {

constexpr std::chrono::milliseconds pollInterval(50);

}  // namespace

std::optional<SelfTestExporter::State> exportInTime(SelfTestExporter& exporter, const Project& project,
                                                    MediaStore& media, const ExportSettings& settings,
                                                    const std::filesystem::path& destination,
                                                    std::chrono::milliseconds limit) {
    exporter.start(project, media, settings, destination);
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (exporter.state().kind == SelfTestExporter::State::Kind::running) {
        if (std::chrono::steady_clock::now() >= giveUp) {
            exporter.cancel();
            return std::nullopt;
        }
        pauseMainLoop(pollInterval);
    }
    return exporter.state();
}

}  // namespace lumivane
