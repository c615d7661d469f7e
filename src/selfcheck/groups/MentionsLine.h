#pragma once

#include <optional>
#include <string>

#include "assistant/EditDecision.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/groups/MentionChecks.h"

namespace lumivane {

// The on-device checks the MENTIONS line reports with the mention results: the spoken-word search, the
// pause cutter and the speed ramps on a made-up talking project (a 10 s "talk" shot with its linked
// sound, then 3 s of the silent "A"), the scene-tag matcher, and a 10 s montage of 20 made-up sources
// with every clip asked for. The media under /tmp are names only, never opened.
struct PlannerResults {
    bool speech = false;
    bool cut = false;
    std::string pauseMessage;
    bool tags = false;
    bool ramp = false;
    std::string momentMessage, rampMessage;
    bool every = false, count = false;
    std::optional<EditDecision> montage;
    double montageLength = 0;
};

bool speechChecksHold();
bool tagChecksHold();
// A is the song-fit project's silent "A".
PlannerResults runPlannerChecks(const MediaAsset& a);

// The MENTIONS line; OK needs SHOWING and MOMENTS (`showing`), count, ramp, tags, speech, cut and every
// mention result.
std::string mentionsLine(const PlannerResults& planners, const MentionResults& mentions, bool showing);
bool mentionsPass(const PlannerResults& planners, const MentionResults& mentions, bool showing);

}  // namespace lumivane
