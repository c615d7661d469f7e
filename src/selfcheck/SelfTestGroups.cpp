#include "selfcheck/SelfTestGroups.h"

#include "selfcheck/EditExports.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/SpeedGroup.h"
#include "selfcheck/groups/AIResultShowGroup.h"
#include "selfcheck/groups/FreezeReverseGroups.h"
#include "selfcheck/groups/LooksShapesGroups.h"
#include "selfcheck/groups/RangeStickyGroups.h"
#include "selfcheck/groups/SoundGroups.h"
#include "selfcheck/groups/HistoryGroup.h"
#include "selfcheck/groups/RampGroup.h"
#include "selfcheck/groups/RelinkGroup.h"
#include "selfcheck/groups/ReloadGroup.h"
#include "selfcheck/groups/StickyTracksGroups.h"
#include "selfcheck/groups/ViewLimitsGroup.h"

namespace lumivane {

namespace {

// Until the automatic plan takes the song over, the run only writes and analyses it.
void handOverSong(SelfTestRun& run) { (void)handOverTestSong(run); }

}  // namespace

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
        runDuckGroup,          // EXPORT ducked.wav, DUCK
        runLoudnessGroup,      // EXPORT loud_14.wav, LOUDNESS
        runPlacementGroup,     // PLACEMENT
        runAudioScrubGroup,    // AUDIO SCRUB
        runMetersGroup,        // METERS
        runFreezeGroup,        // EXPORT freeze.mp4, FREEZE
        runReverseGroup,       // EXPORT reversed.mp4, REVERSE
        runRangeGroup,         // EXPORT range.mp4, RANGE
        runStickyEdgeGroup,    // STICKY EDGE
        runFilmPrintGroup,     // FILM PRINT
        runGradePasteGroup,    // GRADE PASTE
        runShapesGroup,        // EXPORT vertical_left.mp4 and vertical_right.mp4, SHAPES
        handOverSong,          // beat128.caf and its analysis, no line
    };
}

}  // namespace lumivane
