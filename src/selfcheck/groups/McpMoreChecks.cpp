// The MCP MORE group's judges, its removal of the exported file and its line.
#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "agents/tools/MCPProjectTools.h"
#include "analysis/CaptionBlocks.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/groups/McpMoreGroup.h"
#include "selfcheck/kit/CheckFunctions.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/Probes.h"

namespace lumivane {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Copies the clips into a vector, the form in which hasFrozenClip and hasVideoClipAtTwelve are
// given them.
std::vector<Clip> clipList(const Project& project) {
    return std::vector<Clip>(project.clips.begin(), project.clips.end());
}

const Clip* clipWithID(const Project& project, const std::optional<Uuid>& id) {
    return id ? clip(project, *id) : nullptr;
}

// The path resolved through links, "." and ".."; none when that fails (a missing part, no access).
std::optional<fs::path> resolved(const fs::path& path) {
    if (path.empty()) return std::nullopt;
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (error) return std::nullopt;
    return real;
}

}  // namespace

// Returns a copy, not a pointer into the project, so the caller can keep the clip while later
// calls edit the project. Text that does not parse as an id gives none, the same as an id no clip
// has.
std::optional<Clip> clipNamed(const Project& project, const std::string& idText) {
    const Clip* found = clipWithID(project, Uuid::parse(idText));
    return found ? std::optional<Clip>(*found) : std::nullopt;
}

bool markersHold(const Project& project) {
    const SharedList<Marker> sorted = sortedMarkers(project);
    const std::vector<Marker> markers(sorted.begin(), sorted.end());
    // The name comparison comes first because it also proves that there are two markers, which
    // makes markers[0] valid. "Drop" is the renamed first marker; "Marker 2" is the name expected
    // on the one set without a name.
    return markerNames(markers) == std::vector<std::string>{"Drop", "Marker 2"} && markers[0].tint == Marker::Tint::red;
}

bool oneMarkerLeft(const Project& project) { return sortedMarkers(project).size() == 1; }

bool inOutHolds(const Project& project) {
    const auto range = inOutRange(project);
    // Each end may be off by just under 0.02 s: an in point of 0.49 passes, 0.53 does not.
    return range && std::fabs(range->lower - 0.5) < 0.02 && std::fabs(range->upper - 2.5) < 0.02;
}

bool transformHolds(const Project& project, const std::optional<Uuid>& clipID) {
    const Clip* found = clipWithID(project, clipID);
    // Compared exactly, so the values sent in the call must arrive without any rounding.
    return found && found->transform && found->transform->scale == 1.5 && found->transform->x == 0.1;
}

bool titleHolds(const std::optional<Clip>& title) { return title && hasHelloTitleStyle(*title); }

// Without a title id the font call would have had no clip to work on, and its refusal would say
// nothing about the font.
bool badFontRefused(const std::string& titleID, bool refused) { return refused && !titleID.empty(); }

// Gives a line only for a title that exists and failed. A missing title gives none, so the failed
// check is then the only sign of it.
std::optional<std::string> titleDiagnostic(const std::optional<Clip>& title, bool titlePassed) {
    if (titlePassed || !title) return std::nullopt;
    using ReportText::of;
    const TextStyle& t = title->text;
    return "MCP MORE title: " + t.string + " size " + of(t.size) + " colour " +
           MCPProjectTools::hexColorString(t.color.r, t.color.g, t.color.b) + " x " + of(t.x) + " bold " + of(t.bold);
}

bool solidHolds(const std::optional<Clip>& solid) { return solid && isSolidOf445566(*solid); }

// The error and the presence of captions are tested before the style is read. Exactly one clip may
// carry captions, as the call named one.
bool captionsHold(const std::optional<std::string>& error, const Project& project) {
    return !error && project.captions && project.captions->style.size == 80.0 && !project.captions->style.highlight &&
           captionedClips(project).size() == 1;
}

std::string captionsDiagnostic(const std::optional<std::string>& error) {
    return "MCP MORE captions: " + error.value_or("-");
}

// Both halves are needed: the project's caption settings gone, and no clip still counted as
// captioned.
bool captionsOffHold(const Project& project) { return !project.captions && captionedClips(project).empty(); }

std::optional<double> latestVideoEnd(const Project& project) {
    const std::vector<double> ends = clipEnds(videoClips(project.clips));
    if (ends.empty()) return std::nullopt;
    return *std::max_element(ends.begin(), ends.end());
}

bool freezeHolds(const Project& after, const std::optional<double>& endBefore) {
    if (!hasFrozenClip(clipList(after))) return false;
    return std::fabs(latestVideoEnd(after).value_or(0) - endBefore.value_or(0) - 1.0) < 0.05;
}

bool reverseHolds(const Project& project, const std::optional<Uuid>& clipID) {
    const Clip* found = clipWithID(project, clipID);
    return found && found->reversed.value_or(false);
}

// A clip that cannot be found fails, so losing it does not pass for detaching it.
bool detachHolds(const Project& project, const std::optional<Uuid>& clipID) {
    const Clip* found = clipWithID(project, clipID);
    return found && !found->linkID;
}

bool duplicateHolds(const Project& project) { return hasVideoClipAtTwelve(clipList(project)); }

bool trackHolds(const Project& project) {
    const std::optional<Track> first =
        project.audioTracks.empty() ? std::nullopt : std::optional<Track>(project.audioTracks[0]);
    return trackMutedAtMinusThree(first).value_or(false);
}

// The first search must answer with an empty "found" array; an answer lacking that key fails
// instead of counting as no matches. The second, sent without arguments, must be refused.
bool searchHolds(const std::optional<Json>& first, const std::optional<std::string>& secondError) {
    if (!first || !first->is_object()) return false;
    const auto found = first->find("found");
    return found != first->end() && found->is_array() && found->empty() && secondError.has_value();
}

// Any answer of another shape gives an empty path, which the callers test for. The string test
// comes before get, which throws on other JSON types.
fs::path exportedPath(const std::optional<Json>& result) {
    if (!result || !result->is_object()) return {};
    const auto file = result->find("file");
    if (file == result->end() || !file->is_string()) return {};
    return fs::path(file->get<std::string>());
}

// Both folders are resolved before comparing, so two spellings of one folder match. A bare file
// name has an empty parent path and therefore fails.
bool inOutputFolder(const fs::path& file, const fs::path& outDir) {
    const auto folder = resolved(file.parent_path());
    const auto out = resolved(outDir);
    return folder && out && *folder == *out;
}

bool exportHolds(const ToolOutcome& live, const fs::path& outDir) {
    if (live.error || !live.result || !live.result->is_object()) return false;
    const auto status = live.result->find("status");
    if (status == live.result->end() || !status->is_string() || status->get<std::string>() != "done") return false;
    const fs::path file = exportedPath(live.result);
    std::error_code error;
    if (file.empty() || !fs::is_regular_file(file, error)) return false;
    return inOutputFolder(file, outDir);
}

// The path comes from a tool's answer, so three conditions limit what can be deleted: a name
// beginning with "mcp-export", a regular file, and a place directly in the output folder.
// symlink_status does not follow links, so a link with a fitting name is left alone.
bool removeExportedFile(const fs::path& file, const fs::path& outDir) {
    if (file.empty() || !file.filename().string().starts_with("mcp-export")) return false;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)) || !inOutputFolder(file, outDir)) return false;
    return fs::remove(file, error) && !error;
}

// Holds only when the undo steps lead all the way back to a project without clips, markers or a
// range, which is how the group has to start.
bool undoHolds(const Project& project) { return project.clips.empty() && !project.markers && !inOutRange(project); }

// An empty set fails. Without a gate video no check is entered, and a group that tested nothing
// must not pass.
bool mcpMorePasses(const McpMoreChecks& checks) { return !checks.empty() && allChecksPassed(checks); }

std::string mcpMoreLine(const McpMoreChecks& checks) {
    return "MCP MORE " + ReportText::verdict(mcpMorePasses(checks)) + " " +
           ReportText::checks(sortedCheckResults(checks));
}

}  // namespace lumivane
