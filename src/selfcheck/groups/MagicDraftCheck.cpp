/*
 * Judges a finished draft session from its hand-over. The draft's edits are scheduled into a plan
 * of tasks, and that plan is replayed from the reference project in its own order and in several
 * drawn ones, each of which must end in the draft's project. Further probes look at the draft's
 * timeline and at the recorded call outcomes. The findings collect in one plain struct, from which
 * both the verdict and the printed line are derived, so the two cannot disagree. The draft is read
 * first and its token removed only after measuring.
 */
#include "selfcheck/groups/MagicDraftCheck.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "agents/MCPDraft.h"
#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "model/RandomUnit.h"
#include "selfcheck/DraftHandOver.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/Probes.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {

namespace {

const char* truth(bool value) { return value ? "true" : "false"; }

// The draft project's clip with the id an answer gave; none for an id that is empty, not UUID text, or
// names no clip there.
const Clip* clipByIDText(const Project& project, const std::string& text) {
    const std::optional<Uuid> id = Uuid::parse(text);
    return id ? clip(project, *id) : nullptr;
}

// The frame was made portrait, the title is there, the undone move did not stay (clip C, if still there,
// starts before 8 s) and clip A is gone. An id that is empty or not UUID text fails it: its clip could
// not be looked for.
bool hasDraftShape(const Project& project, const DraftHandOver& handOver) {
    for (const std::string* id : {&handOver.idA, &handOver.idB, &handOver.idC})
        if (!Uuid::parse(*id)) return false;
    if (project.width != 1080) return false;
    if (!hasHelloTitle(project.clips.values())) return false;
    // C may be missing, because the script ends by deleting it. Only a C that is still there at 8
    // s or later fails, which is where the undone move had put it.
    if (const Clip* c = clipByIDText(project, handOver.idC); c && !(c->start < 8)) return false;
    return clipByIDText(project, handOver.idA) == nullptr;
}

// Clip B carries the ramp asked for: 0.25× over the file's 1.5–2.2 s, 4× around it.
bool hasDraftRamp(const Project& project, const DraftHandOver& handOver) {
    if (handOver.rampError) return false;
    const Clip* b = clipByIDText(project, handOver.idB);
    if (!b || !b->hasRamp() || b->speed != 0.25) return false;
    // The negated comparisons make a NaN bound fail too. hasRamp() has to be tested before ramp is
    // dereferenced.
    if (!(std::abs(b->ramp->inTo - 1.5) < 0.001) || !(std::abs(b->ramp->outFrom - 2.2) < 0.001)) return false;
    const std::optional<double> around = speedAtSourceStart(*b);
    return around && std::abs(*around - 4) < 0.000001;
}

}  // namespace

// The state is taken by value, so equal arguments give equal orders and the caller's copy does not
// advance. orders and finished grow together and share their index. A plan without tasks gives
// empty orders that all count as finished.
ReplayOrderList drawReplayOrders(const MagicPlan& plan, int draws, std::uint64_t state) {
    const int n = static_cast<int>(plan.tasks.size());
    ReplayOrderList list;
    TaskOrder own(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) own[static_cast<std::size_t>(i)] = i;
    // The plan's own order is entered as finished without asking isTaskReady; whether it works is
    // left to the replay.
    list.orders.push_back(std::move(own));
    list.finished.push_back(true);
    std::vector<int> ready;
    for (int draw = 0; draw < draws; ++draw) {
        TaskOrder order;
        std::set<int> done;
        bool finished = true;
        while (static_cast<int>(order.size()) < n) {
            ready.clear();
            // Readiness is worked out afresh for each place, because every task placed can free
            // others. Going by index keeps the list, and so the draw, repeatable.
            for (int i = 0; i < n; ++i)
                if (isTaskReady(i, done, plan)) ready.push_back(i);
            if (ready.empty()) {  // waits that go round: nothing can come next
                finished = false;
                break;
            }
            const double r = nextRandomUnit(state);
            const auto count = static_cast<double>(ready.size());
            // With tasks 0, 2 and 3 ready and r = 0.5, floor(3 × 0.5) = 1 picks task 2. The
            // remainder keeps the index in range even for r = 1.0, where 3 % 3 gives 0.
            const auto at = static_cast<std::size_t>(std::floor(count * r)) % ready.size();
            order.push_back(ready[at]);
            done.insert(ready[at]);
        }
        list.orders.push_back(std::move(order));
        list.finished.push_back(finished);
    }
    return list;
}

DraftReplay replayDraft(const Project& before, const std::vector<MagicEdit>& edits, const Project& draftProject,
                        const ReplayReport& report, const DraftScheduler& schedule) {
    const MagicPlan plan = schedule(before, edits);
    DraftReplay replay;
    replay.edits = static_cast<int>(plan.tasks.size());
    replay.startFree = static_cast<int>(
        std::count_if(plan.tasks.begin(), plan.tasks.end(), [](const MagicTask& task) { return task.after.empty(); }));
    const ReplayOrderList list = drawReplayOrders(plan);
    replay.orders = static_cast<int>(list.orders.size());
    // Each failing order counts once, whether it stopped short or ended in another project, so
    // failing never exceeds orders.
    for (std::size_t i = 0; i < list.orders.size(); ++i) {
        // An unfinished order fails without a replay: it never reaches the draft's project.
        if (!list.finished[i] || replayOrderDiffers(i, before, list.orders, plan, draftProject, report))
            ++replay.failing;
    }
    return replay;
}

MagicDraftChecks measureMagicDraft(const DraftHandOver& handOver, const ReplayReport& report,
                                   const DraftScheduler& schedule) {
    MagicDraftChecks checks;
    // The calls went through this editor but inside the draft, so any difference here means that
    // an edit reached the live project.
    checks.untouched = handOver.editor->project() == handOver.before;
    const Project draftProject = handOver.draft->project();
    const DraftReplay replay = replayDraft(handOver.before, handOver.draft->allEdits(), draftProject, report, schedule);
    checks.edits = replay.edits;
    checks.startFree = replay.startFree;
    checks.failing = replay.failing;
    checks.orders = replay.orders;
    checks.replay = replay.failing == 0;

    checks.shape = hasDraftShape(draftProject, handOver);
    checks.rampError = handOver.rampError;
    checks.ramp = hasDraftRamp(draftProject, handOver);
    // The ramp result is folded in here, which is why magicDraftPasses does not list it: a bad
    // ramp fails the group through speed.
    checks.speed = !handOver.speedFailed && handOver.speedResult.has_value() && checks.ramp;
    checks.refused = handOver.saveFailed;
    checks.frame = !handOver.frameFailed;
    return checks;
}

// With only one task free at the start, every order would have to begin with the same task, so
// startFree = 1 fails even when all replays agree.
bool magicDraftPasses(const MagicDraftChecks& checks) {
    return checks.untouched && checks.replay && checks.shape && checks.speed && checks.refused && checks.frame &&
           checks.startFree >= 2;
}

// The frame result counts in the verdict but has no field here, so a FAIL line whose printed
// values all look right points to get_frame.
std::string magicDraftLine(const MagicDraftChecks& checks) {
    std::string line = std::string("MAGIC DRAFT ") + (magicDraftPasses(checks) ? "OK" : "FAIL");
    line += std::string(" speed=") + truth(checks.speed) + " ramp=" + truth(checks.ramp);
    if (checks.rampError) line += " " + *checks.rampError;
    line += std::string(" untouched=") + truth(checks.untouched) + " replay=" + truth(checks.replay);
    line += " failing=" + std::to_string(checks.failing) + "/" + std::to_string(checks.orders);
    line += std::string(" shape=") + truth(checks.shape) + " edits=" + std::to_string(checks.edits);
    line += " startFree=" + std::to_string(checks.startFree) + " refused=" + truth(checks.refused);
    return line;
}

void runMagicDraftCheck(SelfTestRun& run) {
    // Taking the hand-over off the run means a second call finds none and does nothing. The local
    // pointer keeps the editor and the draft alive until the verdict is recorded.
    const std::shared_ptr<DraftHandOver> handOver = std::move(run.draftHandOver);
    run.draftHandOver.reset();
    if (!handOver) return;
    const ReplayReport report{[&run](std::string_view line) { run.log(line); }, ReplayReport::ofProcess().verbose};
    const MagicDraftChecks checks = measureMagicDraft(*handOver, report);
    run.log(magicDraftLine(checks));
    removeDraftToken(*handOver->draft);
    run.record(magicDraftPasses(checks));
}

}  // namespace lumivane
