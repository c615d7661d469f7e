/*
 * Runs the planner checks on one shared song-fit project and passes their results along, so that
 * the final report can take in every earlier verdict.
 */
#include "selfcheck/groups/PlannerChecksGroup.h"

#include "selfcheck/groups/LocalImproveChecks.h"
#include "selfcheck/groups/MentionChecks.h"
#include "selfcheck/groups/MentionsLine.h"
#include "selfcheck/groups/ShowingMomentsGroup.h"
#include "selfcheck/groups/SongFitChecks.h"

namespace lumivane {

void runPlannerChecksGroup(SelfTestRun& run) {
    const SongFitProject fit = songFitProject();
    SongFitResults improve = runSongFitChecks(fit);
    // Works with the results made just above, so it has to stay between that call and
    // reportLocalImprove.
    runNarrowingChecks(fit, improve);
    const MentionResults mentions = runMentionChecks(fit);
    const PlannerResults planners = runPlannerChecks(fit.a);
    const bool showing = runShowingMomentsGroup(run);
    run.log(mentionsLine(planners, mentions, showing));
    reportLocalImprove(run, improve, mentionsPass(planners, mentions, showing));
}

}  // namespace lumivane
