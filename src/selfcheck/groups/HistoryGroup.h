#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/MagicHistory.h"
#include "model/Project.h"
#include "selfcheck/SelfTestRun.h"

namespace lumivane {

class EditorModel;

// The HISTORY group: the assistant's prompt history kept in the open project. On an editor A of its own:
// "make a quick cut" (local tab), a width change (the only undo step), "slow-mo moment" (chatgpt),
// " make a quick cut " (claude), one undo. Then
// - order: the texts are exactly "make a quick cut", "slow-mo moment", and the first came from "claude"
//   (the trimmed repeat took the older entry's place and the newer tab; undo left the history alone);
// - file: A's project written and read back holds a history with the same texts in the same order;
// - opensOld: a new project written and read back has no history, and a fresh editor lists none;
// - capped: after "prompt 0" … "prompt 24" (local) A keeps 20 entries, "prompt 24" first.
// Each value is worked out whatever the others gave; nothing throws, writes a file or touches the run's
// media store or project.

struct HistoryMeasurements {
    bool order = false;
    bool file = false;
    bool opensOld = false;
    bool capped = false;
};

// The entries' texts, in their order.
std::vector<std::string> historyTexts(const std::vector<MagicHistory::Entry>& entries);

// The project's text as a recovery file holds it (compact); none when it can't be written.
std::optional<std::string> encodeProjectOrNil(const Project& project);
// The project a text holds; none without a text or when it does not read as a project.
std::optional<Project> decodeProjectOrNil(const std::optional<std::string>& data);

// The four checks, each over what it looks at.
bool historyInOrder(const std::vector<MagicHistory::Entry>& entries);
bool historyKeptInFile(const Project& project, const std::vector<MagicHistory::Entry>& entries);
bool opensWithoutHistory(const Project& old, const std::vector<MagicHistory::Entry>& freshEntries);
bool historyCapped(const std::vector<MagicHistory::Entry>& entries);

// The group's steps on `a`, a new editor. Main thread.
HistoryMeasurements measureHistory(EditorModel& a);

// "HISTORY OK order=true file=true opensOld=true capped=true".
std::string historyLine(const HistoryMeasurements& measured);
bool historyPasses(const HistoryMeasurements& measured);

// Writes the line and records the result. Main thread.
void runHistoryGroup(SelfTestRun& run);

}  // namespace lumivane
