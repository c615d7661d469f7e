/*
 * Drives the prompt history through one editor and checks its order, its trip through the saved
 * text, its absence from a new project and its size limit. The steps build on each other: order
 * and file are measured while the history holds two entries, before the numbered prompts push
 * those out. A failure to write or read becomes an empty optional, which turns the check false.
 */
#include "selfcheck/groups/HistoryGroup.h"

#include "editor/EditorModel.h"
#include "model/MagicAgentKinds.h"
#include "model/SavedDocument.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

using ReportText::of;

// Newest first, as the history lists them.
const std::vector<std::string> orderedTexts{"make a quick cut", "slow-mo moment"};
// Must exceed the 20 entries kept; the text expected in historyCapped is that of the last request,
// 25 - 1 = 24.
constexpr int cappedRequests = 25;

}  // namespace

std::vector<std::string> historyTexts(const std::vector<MagicHistory::Entry>& entries) {
    std::vector<std::string> texts;
    texts.reserve(entries.size());
    for (const MagicHistory::Entry& entry : entries) texts.push_back(entry.text);
    return texts;
}

std::optional<std::string> encodeProjectOrNil(const Project& project) {
    Result<std::string> written = SavedDocument::write(project, SavedDocument::Style::compact);
    if (!written) return std::nullopt;
    return std::move(*written);
}

std::optional<Project> decodeProjectOrNil(const std::optional<std::string>& data) {
    if (!data) return std::nullopt;
    Result<Project> read = SavedDocument::read(*data);
    if (!read) return std::nullopt;
    return std::move(*read);
}

bool historyInOrder(const std::vector<MagicHistory::Entry>& entries) {
    // The first entry is read only after the texts match a list of two, so an empty history never
    // reaches it.
    return historyTexts(entries) == orderedTexts && entries.front().tab == "claude";
}

bool historyKeptInFile(const Project& project, const std::vector<MagicHistory::Entry>& entries) {
    const std::optional<Project> read = decodeProjectOrNil(encodeProjectOrNil(project));
    return read && read->magicHistory && historyTexts(read->magicHistory->values()) == historyTexts(entries);
}

bool opensWithoutHistory(const Project& old, const std::vector<MagicHistory::Entry>& freshEntries) {
    const std::optional<Project> read = decodeProjectOrNil(encodeProjectOrNil(old));
    // The project must read back: a text that can't be read is not taken for one without a
    // history.
    return read && !read->magicHistory && freshEntries.empty();
}

bool historyCapped(const std::vector<MagicHistory::Entry>& entries) {
    return entries.size() == 20 && entries.front().text == "prompt 24";
}

HistoryMeasurements measureHistory(EditorModel& a) {
    a.recordMagicRequest("make a quick cut", MagicAgentTab::local);
    // Placed between the requests so that the undo below has a step to take back. If undo restored
    // the history along with the project, the later requests would be lost.
    a.commitTestWidth();
    a.recordMagicRequest("slow-mo moment", MagicAgentTab::chatgpt);
    // Equal to the first text once trimmed, so the list stays at two entries and this one moves to
    // the front with its new tab.
    a.recordMagicRequest(" make a quick cut ", MagicAgentTab::claude);
    a.undo();

    HistoryMeasurements m;
    m.order = historyInOrder(a.magicHistoryEntries());
    m.file = historyKeptInFile(a.project(), a.magicHistoryEntries());
    // Needs an editor of its own, because `a` already holds entries.
    m.opensOld = opensWithoutHistory(Project{}, makeSelfTestEditor()->magicHistoryEntries());
    for (int n = 0; n < cappedRequests; ++n)
        a.recordMagicRequest("prompt " + std::to_string(n), MagicAgentTab::local);
    m.capped = historyCapped(a.magicHistoryEntries());
    return m;
}

bool historyPasses(const HistoryMeasurements& m) { return m.order && m.file && m.opensOld && m.capped; }

std::string historyLine(const HistoryMeasurements& m) {
    return std::string("HISTORY ") + (historyPasses(m) ? "OK" : "FAIL") + " order=" + of(m.order) +
           " file=" + of(m.file) + " opensOld=" + of(m.opensOld) + " capped=" + of(m.capped);
}

void runHistoryGroup(SelfTestRun& run) {
    const auto a = makeSelfTestEditor();
    const HistoryMeasurements measured = measureHistory(*a);
    run.log(historyLine(measured));
    run.record(historyPasses(measured));
}

}  // namespace lumivane
