/*
 * Replays one order of a plan's tasks on a copy of the base project and compares the outcome with
 * the expected project. Both clip lists are first sorted by the same key, so that plain equality
 * can decide. Only on a difference is a line of text built, from the sorted copies, and passed to
 * the report's log.
 */
#include "selfcheck/kit/ReplayOrders.h"

#include <QCoreApplication>

#include <algorithm>
#include <unordered_map>

#include "model/Enums.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"

namespace lumivane {

namespace {

// Clips by the text form of their ids (upper-case), ascending.
SharedList<Clip> clipsByIDText(const SharedList<Clip>& clips) {
    std::vector<std::pair<std::string, Clip>> keyed;
    keyed.reserve(clips.size());
    for (const Clip& clip : clips) keyed.emplace_back(clip.id.string(), clip);
    // Only the key is compared, so a clip needs no ordering of its own, and clips sharing an id
    // keep their relative order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Clip> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, clip] : keyed) sorted.push_back(std::move(clip));
    return SharedList<Clip>(std::move(sorted));
}

std::string spanText(const Clip& clip) { return ReportText::of(clip.start) + "-" + ReportText::of(clip.end()); }

std::string diffLine(std::size_t orderIndex, const TaskOrder& order, const Project& replayed, const Project& expected,
                     const MagicPlan& plan) {
    const auto counterparts = clipsByID(expected.clips);
    std::vector<std::string> differing;
    for (const Clip& clip : replayed.clips) {
        const auto found = counterparts.find(clip.id);
        // Clips found only in the expected project are not listed here; they show in the counts,
        // such as 4/5. The list can also be empty because the difference lies outside the clips.
        if (found == counterparts.end() || !(*found->second == clip))
            differing.push_back(describeClipAgainst(clip, expected));
    }
    std::vector<std::vector<int>> after;
    std::vector<std::string> labels;
    // These lists follow the plan's task order, not the replayed order, so the indices in the
    // order can be looked up in them.
    for (const MagicTask& task : plan.tasks) {
        after.push_back(task.after);
        labels.push_back(task.edit.cardLabel(1));
    }
    return "  order " + std::to_string(orderIndex) + " " + ReportText::of(order) +
           " differs: " + ReportText::quoted(differing) + " counts " + std::to_string(replayed.clips.size()) + "/" +
           std::to_string(expected.clips.size()) + " after=" + ReportText::of(after) +
           " labels=" + ReportText::quoted(labels);
}

}  // namespace

bool isTaskReady(int index, const std::set<int>& done, const MagicPlan& plan) {
    if (done.count(index)) return false;
    const MagicTask& task = plan.tasks[static_cast<std::size_t>(index)];
    // A task with an empty list is ready at once. With a list of 0 and 2, having done only 0 is
    // not enough.
    return std::all_of(task.after.begin(), task.after.end(), [&](int earlier) { return done.count(earlier) != 0; });
}

std::string describeClipAgainst(const Clip& clip, const Project& project) {
    // The namespace is spelled out because the parameter named clip hides the function of that
    // name.
    const Clip* counterpart = lumivane::clip(project, clip.id);
    return std::string(rawValue(clip.kind)) + "@" + spanText(clip) + " vs " +
           (counterpart ? spanText(*counterpart) : "gone");
}

ReplayReport ReplayReport::ofProcess() {
    ReplayReport report;
    // The argument list needs an application object; without one, verbose stays false.
    if (QCoreApplication::instance()) report.verbose = QCoreApplication::arguments().contains("--verbose");
    return report;
}

bool replayOrderDiffers(std::size_t orderIndex, const Project& base, const std::vector<TaskOrder>& orders,
                        const MagicPlan& plan, const Project& expected, const ReplayReport& report) {
    const TaskOrder& order = orders[orderIndex];
    Project replayed = base;
    // Each edit works on what the earlier ones left, which is how a wrong order can show.
    for (const int task : order) plan.tasks[static_cast<std::size_t>(task)].edit.apply(replayed, 1);
    replayed.clips = clipsByIDText(replayed.clips);
    Project wanted = expected;
    wanted.clips = clipsByIDText(wanted.clips);
    // The whole projects are compared, not just their clips.
    if (replayed == wanted) return false;
    if (orderIndex < 3 || report.verbose) report.log(diffLine(orderIndex, order, replayed, wanted, plan));
    return true;
}

}  // namespace lumivane
