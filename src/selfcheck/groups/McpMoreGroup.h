#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "model/Clip.h"
#include "model/Project.h"
#include "model/Uuid.h"
#include "selfcheck/SelfTestRun.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {

// The MCP MORE group: a wide series of tool calls made in process on a live editor of its own (markers, the
// in/out range, a transform, a title, a solid, captions, a freeze frame, reversing, detaching, duplicating,
// a track's settings, media search, export in a draft and live, and undo), each judged by its effect on the
// editor's project right after the call. Every judgement is one entry of a check set, and the set is
// written as the group's one line:
//   "MCP MORE OK bad_font=true captions=true … undo=true"
// with the entries in plain string order ("captions" before "captions_off"). A library without a video
// that has sound and lasts at least 4 s makes no call and writes "MCP MORE FAIL " (a trailing blank).

// Check key → passed. Writing a key again replaces its value.
using McpMoreChecks = std::unordered_map<std::string, bool>;

// --- Judges: each reads a project (or what a call gave) and changes nothing. Any thread. ----------------
// Numbers are compared exactly unless a tolerance is named; "within x" means strictly less than x apart.

// The clip an id text names in the project: none for a text that is not a UUID (either case reads) or
// one that names no clip.
std::optional<Clip> clipNamed(const Project& project, const std::string& idText);

// "markers": the markers in time order are named exactly "Drop", "Marker 2", and the first is red.
bool markersHold(const Project& project);
// "delete": exactly one marker is left.
bool oneMarkerLeft(const Project& project);
// "in_out": there is an in/out range, its ends within 0.02 of 0.5 and 2.5.
bool inOutHolds(const Project& project);
// "transform": the clip exists and its transform has scale 1.5 and x 0.1 exactly.
bool transformHolds(const Project& project, const std::optional<Uuid>& clipID);

// "title": the title clip exists and reads "Hello" at size 80, red 1 and green 0, x 0.3, not bold.
bool titleHolds(const std::optional<Clip>& title);
// "bad_font": the unknown font was refused, for a title the first call named: a refusal of an empty
// title id is no refusal of the font.
bool badFontRefused(const std::string& titleID, bool refused);
// The diagnostic line of a title that failed while its clip exists, e.g.
// "MCP MORE title: Hello size 80.0 colour #FF0000 x 0.3 bold true"; none otherwise.
std::optional<std::string> titleDiagnostic(const std::optional<Clip>& title, bool titlePassed);
// "solid": the clip exists, is a solid, and its colour reads "#445566".
bool solidHolds(const std::optional<Clip>& solid);
// "captions": the call gave no error, the project has a caption track of size 80 without highlight, and
// exactly one clip is captioned.
bool captionsHold(const std::optional<std::string>& error, const Project& project);
// The diagnostic line of failed captions: "MCP MORE captions: " and the call's error text, or "-".
std::string captionsDiagnostic(const std::optional<std::string>& error);
// "captions_off": no caption track and no captioned clip.
bool captionsOffHold(const Project& project);

// The latest end of the project's video clips; none without one.
std::optional<double> latestVideoEnd(const Project& project);
// "freeze": some clip holds a frame, and the latest video end grew by 1 s within 0.05 (an absent end
// counts as 0).
bool freezeHolds(const Project& after, const std::optional<double>& endBefore);
// "reverse": the clip exists and plays backwards.
bool reverseHolds(const Project& project, const std::optional<Uuid>& clipID);
// "detach": the clip exists and has no link id. A clip that is gone is no detached clip.
bool detachHolds(const Project& project, const std::optional<Uuid>& clipID);
// "duplicate": some video clip starts within 0.02 of 12 s.
bool duplicateHolds(const Project& project);
// "track": the first audio track is muted at exactly -3 dB.
bool trackHolds(const Project& project);
// "search": the first search gave an object whose "found" is an empty list, and the second an error.
bool searchHolds(const std::optional<nlohmann::json>& first, const std::optional<std::string>& secondError);

// The live export's "file" when its answer is an object with a text there; the empty path otherwise.
std::filesystem::path exportedPath(const std::optional<nlohmann::json>& result);
// Whether the file's folder is the output folder once both are resolved (links, "..", "."), so that
// "/out-old/x.mp4" is not in "/out". False when either can't be resolved.
bool inOutputFolder(const std::filesystem::path& file, const std::filesystem::path& outDir);
// "export": no error, the answer's "status" is exactly "done", a file is at the exported path, and it
// lies in the output folder.
bool exportHolds(const ToolOutcome& live, const std::filesystem::path& outDir);
// Removes the exported file, and only a regular file (no folder, no link) named "mcp-export…" that lies
// in the output folder: whatever else an answer names stays. True when it removed it. Never throws.
bool removeExportedFile(const std::filesystem::path& file, const std::filesystem::path& outDir);
// "undo": no clips, no marker list at all (an empty one fails), and no in/out range.
bool undoHolds(const Project& project);

// The verdict: at least one entry, every one passed.
bool mcpMorePasses(const McpMoreChecks& checks);
// "MCP MORE " + "OK" or "FAIL" + " " + the entries as "key=true" in plain string order, one blank apart.
std::string mcpMoreLine(const McpMoreChecks& checks);

// --- The group ------------------------------------------------------------------------------------------

// Runs the group on a fresh editor whose export target is "selftest" in the run's output folder, writes
// its diagnostic lines (only on failure) and its line, and records the verdict. The exported file is
// removed again and the editor dropped. Main thread.
void runMcpMoreGroup(SelfTestRun& run);

}  // namespace lumivane
