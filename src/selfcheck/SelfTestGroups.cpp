#include "selfcheck/SelfTestGroups.h"

#include "selfcheck/EditExports.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/SpeedGroup.h"
#include "selfcheck/groups/AIResultShowGroup.h"
#include "selfcheck/groups/FoldersGroup.h"
#include "selfcheck/groups/HistoryGroup.h"
#include "selfcheck/groups/ImportShownGroup.h"
#include "selfcheck/groups/RampGroup.h"
#include "selfcheck/groups/ReceivedFilesGroups.h"
#include "selfcheck/groups/RelinkGroup.h"
#include "selfcheck/groups/ReloadGroup.h"
#include "selfcheck/groups/RotatedReloadGroup.h"
#include "selfcheck/groups/StickyTracksGroups.h"
#include "selfcheck/groups/UpscaleGroup.h"
#include "selfcheck/groups/ViewLimitsGroup.h"

namespace lumivane {

std::vector<SelfTestGroup> selfTestGroups() {
    return {
        setUpSelfTest,        // IMPORT lines, "project duration", selftest.lumi
        exportSelfTestEdits,  // EXPORT lines of the edit and tone files
        runSpeedGroup,        // SPEED GROUP
        runRampGroup,         // RAMP DEBUG, RAMP
        runViewLimitsGroup,   // GRIP FAIL and VIEW FAIL details, VIEW LIMITS
        runRelinkGroup,       // RELINK
        runReloadGroup,       // RELOAD
        runStickyGroup,       // STICKY
        runTracksGroup,       // TRACKS
        runHistoryGroup,      // HISTORY
        runAIResultShowGroup,  // AI RESULT SHOW
        runImportShownGroup,     // IMPORT SHOWN
        runUpscaleGroup,         // UPSCALE
        runPromisedFilesGroup,   // PROMISED FILES
        runReplacedFileGroup,    // REPLACED FILE
        runRotatedReloadGroup,   // RELOAD ROTATED
        runFoldersGroup,         // FOLDERS; its early end stops the run
    };
}

}  // namespace lumivane
