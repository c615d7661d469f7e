/*
 * Applies one fixed list of edits directly and again through the show plan, then compares the
 * resulting clips and the plan's depth with that of the raw schedule. The fixture feeds the
 * measurements, and these feed both the printed line and the recorded result, so the two agree.
 */
#include "selfcheck/groups/AIResultShowGroup.h"

#include <algorithm>

#include "agents/MCPDraft.h"
#include "model/ProjectQueries.h"
#include "model/SameClips.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"

namespace lumivane {

int taskChainDepth(const MagicPlan& plan) {
    std::vector<int> depths;
    depths.reserve(plan.tasks.size());
    int deepest = 0;
    for (const MagicTask& task : plan.tasks) {
        int waited = 0;
        // depths holds one entry for each task already passed, so the size test admits earlier
        // tasks only. Tasks waiting for nothing, {0}, {0} and {1, 2} get the depths 1, 2, 2 and 3.
        for (const int index : task.after)
            if (index >= 0 && static_cast<std::size_t>(index) < depths.size())
                waited = std::max(waited, depths[static_cast<std::size_t>(index)]);
        depths.push_back(waited + 1);
        deepest = std::max(deepest, waited + 1);
    }
    return deepest;
}

ShowFixture showFixture() {
    ShowFixture f;
    const Uuid v = f.base.videoTracks[0].id;
    const Uuid a = f.base.audioTracks[1].id;
    const Clip s = selfTestClip(ClipKind::solid, v, std::nullopt, 0, 3);
    const Clip u = selfTestClip(ClipKind::audio, a, std::nullopt, 0, 20);
    f.base.clips.assign({s, u});
    f.edits.push_back(MagicEdit::remove({s.id}, false));
    // For k = 2 the clip is placed over 2 to 7 s and its end then trimmed from 7 to 3 s. The trim
    // comes before the next placement at 3 s, which the untrimmed clip would overlap.
    for (int k = 0; k < 6; ++k) {
        const Clip c = selfTestClip(ClipKind::solid, v, std::nullopt, k, 5);
        f.edits.push_back(MagicEdit::place({c}, std::nullopt));
        f.edits.push_back(MagicEdit::trimTail({c.id}, k + 5, k + 1));
        f.edits.push_back(MagicEdit::fadeIn(c.id, 0.2));
    }
    f.edits.push_back(MagicEdit::gain(u.id, 0, -6));
    return f;
}

Project playedInOrder(const MagicPlan& plan) {
    Project shown = plan.base;
    // Follows the list alone; the tasks' "after" indexes are not consulted.
    for (const MagicTask& task : plan.tasks) task.edit.apply(shown, 1.0);
    return shown;
}

ShowMeasurements measureShow(const ShowFixture& f) {
    Project applied = f.base;
    for (const MagicEdit& edit : f.edits) edit.apply(applied, 1.0);
    const MagicPlan raw = MagicPlan::schedule(f.base, f.edits);
    const MagicPlan show = MCPDraft::planShow(f.base, f.edits);
    ShowMeasurements m;
    // The replay starts from the plan's own base, the other side from the fixture's, so a
    // differing base can show up here as well.
    m.same = sameClipsByID(playedInOrder(show), applied);
    m.depth = taskChainDepth(show);
    m.rawDepth = taskChainDepth(raw);
    m.tasks = static_cast<int>(show.tasks.size());
    return m;
}

// A depth of 4 passes only when the raw plan is at least 5 deep; equal depths fail.
bool showPasses(const ShowMeasurements& m) { return m.depth <= 4 && m.depth < m.rawDepth && m.same; }

std::string showLine(const ShowMeasurements& m) {
    using ReportText::of;
    return std::string("AI RESULT SHOW ") + (showPasses(m) ? "OK" : "FAIL") + " same=" + of(m.same) +
           " depth=" + of(m.depth) + " (was " + of(m.rawDepth) + ") tasks=" + of(m.tasks);
}

void runAIResultShowGroup(SelfTestRun& run) {
    const ShowMeasurements measured = measureShow(showFixture());
    run.log(showLine(measured));
    run.record(showPasses(measured));
}

}  // namespace lumivane
