#pragma once

#include "export/ExportSettings.h"
#include "export/Exporter.h"
#include "selfcheck/SelfTestExporter.h"

namespace lumivane {

// The self-test's exporter on the program's export engine: one engine exporter per export, its state
// read as the self-test reads states. Main thread only.
class EngineSelfTestExporter final : public SelfTestExporter {
public:
    void start(const Project& project, MediaStore& media, const SelfTestExportSettings& settings,
               const std::filesystem::path& destination) override;
    State state() const override;
    // Cancels the running job, or a wait for reversed sound or a loudness measurement once it ends.
    void cancel() override;

    // The engine's settings for the self-test's, field by field. Any thread.
    static ExportSettings settingsFor(const SelfTestExportSettings& settings);

private:
    Exporter exporter_;
};

}  // namespace lumivane
