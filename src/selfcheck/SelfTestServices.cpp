#include "selfcheck/SelfTestServices.h"

#include "selfcheck/EngineSelfTestExporter.h"

namespace lumivane {

SelfTestServices SelfTestServices::forThisBuild() {
    // The composition builder's base track joins here as it comes.
    SelfTestServices services;
    services.makeExporter = [] { return std::make_unique<EngineSelfTestExporter>(); };
    return services;
}

}  // namespace lumivane
