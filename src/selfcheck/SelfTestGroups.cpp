#include "selfcheck/SelfTestGroups.h"

#include "selfcheck/EditExports.h"
#include "selfcheck/MediaStretch.h"
#include "selfcheck/SelfTestSetUp.h"
#include "selfcheck/SpeedGroup.h"
#include "selfcheck/groups/AIResultShowGroup.h"
#include "selfcheck/groups/AgentConnectGroup.h"
#include "selfcheck/groups/AutoPlanGroup.h"
#include "selfcheck/groups/CaptionChecksGroup.h"
#include "selfcheck/groups/CaptionGroups.h"
#include "selfcheck/groups/DownloadGroup.h"
#include "selfcheck/groups/HistoryGroup.h"
#include "selfcheck/groups/LocalAddGroup.h"
#include "selfcheck/groups/LocalTitleGroup.h"
#include "selfcheck/groups/MagicDraftCalls.h"
#include "selfcheck/groups/MagicDraftCheck.h"
#include "selfcheck/groups/McpMoreGroup.h"
#include "selfcheck/groups/McpToolsGroup.h"
#include "selfcheck/groups/MediaDeleteGroup.h"
#include "selfcheck/groups/PlannerChecksGroup.h"
#include "selfcheck/groups/RampGroup.h"
#include "selfcheck/groups/RelinkGroup.h"
#include "selfcheck/groups/ReloadGroup.h"
#include "selfcheck/groups/SearchMentionGroups.h"
#include "selfcheck/groups/ShortcutsGroup.h"
#include "selfcheck/groups/StickyTracksGroups.h"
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
        runSearchWordsGroup,     // SEARCH WORDS
        runMarkerMentionsGroup,  // MARKER MENTIONS
        runLocalTitleGroup,      // LOCAL TITLE
        runLocalCaptionsGroup,   // LOCAL CAPTIONS
        runCaptionUndoGroup,     // CAPTION UNDO
        runLocalAddGroup,        // LOCAL ADD
        runMediaStretch,       // LOCAL COMBINED … SHAPES, the test song (its own table)
        // The tool server's stage: AUTO PLAN, MCP TOOLS, MCP MORE, the calls inside the MAGIC DRAFT draft.
        runAutoPlanGroup,    // the library's videos analysed, AUTO PLAN
        runMcpToolsGroup,    // MCP TOOLS
        runMcpMoreGroup,     // MCP MORE
        runMagicDraftCalls,  // MAGIC DRAFT FAIL no video with sound; else the draft for its check
        // The closing stage.
        runMagicDraftCheck,     // MAGIC DRAFT, with a line per differing replay order among the first three
        runAgentConnectGroup,   // AGENT CONNECT
        runDownloadGroup,       // DOWNLOAD
        runMediaDeleteGroup,    // MEDIA DELETE
        runPlannerChecksGroup,  // SHOWING, MOMENTS, MENTIONS, LOCAL IMPROVE (only LOCAL IMPROVE counts)
        [](SelfTestRun& run) { runShortcutsGroup(run); },  // SHORTCUTS, over the run's own preferences
        runCaptionsGroup,       // CAPTIONS draw (when a frame was drawn), CAPTIONS
        // The runner then writes the verdict.
    };
}

}  // namespace lumivane
