/*
 * Replaces a video file under a loaded project and checks that the change is noticed, that a
 * reload fits the asset and its clip to the new length, and that undo brings the clip back. The
 * media folder's videos are imported once to learn their lengths, and the longest and shortest
 * form the pair, so the clip must visibly shrink. The measuring step then works on its own copy
 * with its own editor. Its pauses and the moments at which changes are counted are part of the
 * check, since each count is compared with the file's state at that point.
 */
#include "selfcheck/groups/ReloadGroup.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "editor/EditorModel.h"
#include "media/MediaStore.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// After the load, so that the media opening it starts has run; before the replacement, so that the new
// file's time cannot be taken for the old one's.
constexpr std::chrono::milliseconds openingPause{300};
// At 1.1 s the pause is longer than a full second, so the two file times differ even where they
// are kept in whole seconds.
constexpr std::chrono::milliseconds replacePause{1100};

// Lengths are compared loosely, since a container seldom ends exactly on a round time: 3.04 is
// near 3, 3.06 is not.
bool near(double a, double b) { return std::fabs(a - b) < 0.05; }

std::size_t changedCount(EditorModel& editor) {
    return editor.media().changedFiles(editor.project().assets.values()).size();
}

// None without clips; callers test it before reading the value.
std::optional<double> firstClipEnd(const EditorModel& editor) {
    if (editor.project().clips.empty()) return std::nullopt;
    return editor.project().clips[0].end();
}

}  // namespace

void sortLongestFirst(std::vector<ReloadCandidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ReloadCandidate& a, const ReloadCandidate& b) { return a.duration > b.duration; });
}

// Lengths 2, 3 and 2.6 give the pair 3 and 2, while 3 and 2.6 alone give none, being 0.4 apart.
// The size is tested first because front() on an empty list is undefined. The list is taken by
// value, so the caller's order is left alone.
std::optional<ReloadPair> reloadPair(std::vector<ReloadCandidate> candidates) {
    sortLongestFirst(candidates);
    if (candidates.size() < 2 || candidates.front().duration - candidates.back().duration < 0.5) return std::nullopt;
    return ReloadPair{candidates.front(), candidates.back()};
}

std::vector<ReloadCandidate> reloadCandidates(SelfTestRun& run) {
    std::vector<ReloadCandidate> candidates;
    for (const fs::path& file : mp4URLs(folderEntries(run.mediaDir()))) {
        const auto imported = importInTime(run.media(), file, run.limits().importLimit);
        if (imported && *imported) candidates.push_back({file, (*imported)->endSecond});
    }
    return candidates;
}

ReloadMeasurements measureReload(SelfTestRun& run, const ReloadPair& pair) {
    const fs::path folder = run.outDir() / "reload";
    const fs::path working = folder / "r.mp4";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
    fs::copy_file(pair.longest.file, working, fs::copy_options::overwrite_existing, ignored);

    const auto editor = makeSelfTestEditor();
    MainTaskScope scope;  // after the editor: an unfinished reload goes first
    Project project;
    std::optional<Uuid> placed;
    // Imported through the editor's own media store, as that is the store asked about changes
    // later on.
    const auto imported = importInTime(editor->media(), working, run.limits().importLimit);
    if (imported && *imported) {
        const MediaAsset& asset = **imported;
        // Kept to prove that the reload updates this asset and does not swap in another. After a
        // failed import it stays empty, the project has no clip, and the group ends as a failure.
        placed = asset.id;
        project.assets.assign({asset});
        project.clips.assign({selfTestClip(ClipKind::video, project.videoTracks[0].id, asset.id, 0, asset.endSecond)});
    }
    editor->load(project, std::nullopt, false);
    pauseMainLoop(openingPause);

    ReloadMeasurements m;
    // Guards against a check that reports changes all the time, which would make `noticed`
    // worthless.
    m.unchanged = changedCount(*editor) == 0;
    pauseMainLoop(replacePause);
    fs::remove(working, ignored);
    fs::copy_file(pair.shortest.file, working, fs::copy_options::overwrite_existing, ignored);
    // A copy may carry over the date of its source, which could be older than the first file's;
    // setting it to now avoids that.
    fs::last_write_time(working, fs::file_time_type::clock::now(), ignored);
    // Must be counted before the reload, which is expected to clear the change.
    m.noticed = changedCount(*editor) != 0;

    UuidSet all;
    for (const MediaAsset& asset : editor->project().assets) all.insert(asset.id);
    // The outcome is not read here; a reload that runs past the limit shows in `fitted`.
    awaitTask(scope, editor->reloadFromDisk(std::move(all)), run.limits().importLimit);

    const Project& now = editor->project();
    const double shortest = pair.shortest.duration;
    // For a pair of 5 s and 3 s, the asset and the clip must both end near 3 here, and the clip
    // near 5 again after the undo.
    m.fitted = !now.assets.empty() && near(now.assets[0].endSecond, shortest) && firstClipEnd(*editor) &&
               near(*firstClipEnd(*editor), shortest) && now.assets[0].id == placed && changedCount(*editor) == 0 &&
               !editor->media().isOffline(now.assets[0]);
    editor->undo();
    const auto end = firstClipEnd(*editor);
    // Judges the clip alone; the asset's length after the undo is not looked at.
    m.undone = end && near(*end, pair.longest.duration);
    return m;
}

bool reloadPasses(const ReloadMeasurements& m) { return m.unchanged && m.noticed && m.fitted && m.undone; }

std::string reloadLine(const ReloadMeasurements& m) {
    using ReportText::of;
    return std::string("RELOAD ") + (reloadPasses(m) ? "OK" : "FAIL") + " unchanged=" + of(m.unchanged) +
           " noticed=" + of(m.noticed) + " fitted=" + of(m.fitted) + " undone=" + of(m.undone);
}

void runReloadGroup(SelfTestRun& run) {
    const auto pair = reloadPair(reloadCandidates(run));
    if (!pair) {
        run.log("RELOAD SKIP needs two videos of different lengths in the media folder");
        return;
    }
    const ReloadMeasurements measured = measureReload(run, *pair);
    run.log(reloadLine(measured));
    run.record(reloadPasses(measured));
}

}  // namespace lumivane
