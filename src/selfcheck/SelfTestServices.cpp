#include "selfcheck/SelfTestServices.h"

namespace lumivane {

SelfTestServices SelfTestServices::forThisBuild() {
    // The composition builder's base track and the export engine join here as they come.
    return {};
}

}  // namespace lumivane
