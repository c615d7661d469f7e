#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "selfcheck/SelfTestRun.h"

namespace lumivane {

// The RELOAD group: Reload from Disk, end to end. The longest ".mp4" video of the media folder is copied
// to out/reload/r.mp4 and shown whole by one clip in a new editor; after a pause the file is replaced by
// the shortest video (deleted, copied, dated now). The editor's change check must see nothing before and
// the replacement after; the reload must keep the asset's id, take the new length, fit the clip to it and
// leave nothing changed or offline; one undo must give the clip its old length back. The group's editor
// never follows the application state, so nothing reloads the file in between.
//
// Without two importable ".mp4" videos at least 0.5 s apart in length it writes its SKIP line and makes
// nothing. File steps ignore their failures: they show in the four values.

// One usable video of the media folder and its length.
struct ReloadCandidate {
    std::filesystem::path file;
    double duration = 0;

    friend bool operator==(const ReloadCandidate&, const ReloadCandidate&) = default;
};

// Longest first; a candidate goes ahead of another only when it is strictly longer, so equal ones keep
// their order.
void sortLongestFirst(std::vector<ReloadCandidate>& candidates);

// The video copied first and the one that replaces it.
struct ReloadPair {
    ReloadCandidate longest;
    ReloadCandidate shortest;
};
// The longest and the shortest of the candidates, or none (SKIP) for fewer than two or when they are less
// than 0.5 s apart (exactly 0.5 s goes on). Pure.
std::optional<ReloadPair> reloadPair(std::vector<ReloadCandidate> candidates);

// The media folder's ".mp4" files (any letter case), in listing order, each imported through the run's
// media store to measure it; those that do not import are left out. Main thread.
std::vector<ReloadCandidate> reloadCandidates(SelfTestRun& run);

struct ReloadMeasurements {
    bool unchanged = false;  // nothing reported changed right after the load
    bool noticed = false;    // the replacement reported before the reload
    bool fitted = false;     // the reloaded asset and its clip take the new length
    bool undone = false;     // one undo gives the clip its old length back
};

// The group's steps on the pair. Main thread.
ReloadMeasurements measureReload(SelfTestRun& run, const ReloadPair& pair);

// "RELOAD OK unchanged=true noticed=true fitted=true undone=true".
std::string reloadLine(const ReloadMeasurements& measured);
bool reloadPasses(const ReloadMeasurements& measured);

// Writes the SKIP line or the group's line and records the result. Main thread.
void runReloadGroup(SelfTestRun& run);

}  // namespace lumivane
