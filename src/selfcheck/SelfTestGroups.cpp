#include "selfcheck/SelfTestGroups.h"

#include "selfcheck/EditExports.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/SpeedGroup.h"
#include "selfcheck/groups/RampGroup.h"

namespace lumivane {

std::vector<SelfTestGroup> selfTestGroups() {
    return {
        setUpSelfTest,        // IMPORT lines, "project duration", selftest.lumi
        exportSelfTestEdits,  // EXPORT lines of the edit and tone files
        runSpeedGroup,        // SPEED GROUP
        runRampGroup,         // RAMP DEBUG, RAMP
    };
}

}  // namespace lumivane
