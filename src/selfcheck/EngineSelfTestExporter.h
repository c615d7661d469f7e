#pragma once

#include "export/Exporter.h"
#include "selfcheck/SelfTestExporter.h"

namespace lumivane {

// The self-test's exporter on the program's export engine: one engine exporter per export, its state
// read as the self-test reads states. Main thread only.
class EngineSelfTestExporter final : public SelfTestExporter {
public:
    // The engine exporter stands on the given services (empty: the program's own).
    explicit EngineSelfTestExporter(Exporter::Services services = {});

    void start(const Project& project, MediaStore& media, const ExportSettings& settings,
               const std::filesystem::path& destination) override;
    State state() const override;
    // Cancels the running job, or a wait for reversed sound or a loudness measurement once it ends.
    void cancel() override;

private:
    Exporter exporter_;
};

}  // namespace lumivane
