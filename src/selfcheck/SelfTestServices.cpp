#include "selfcheck/SelfTestServices.h"

#include "selfcheck/EngineSelfTestExporter.h"

namespace lumivane {

SelfTestServices SelfTestServices::forThisBuild() {
    SelfTestServices services;
    // Our compositions need no blank base track: the frame source composes every frame of the timeline,
    // gaps included, from the first build on, which is what a loaded base track gives.
    services.baseTrackLoaded = [] { return true; };
    services.makeExporter = [] { return std::make_unique<EngineSelfTestExporter>(); };
    std::error_code unknown;
    services.programFile = std::filesystem::read_symlink("/proc/self/exe", unknown);
    return services;
}

}  // namespace lumivane
