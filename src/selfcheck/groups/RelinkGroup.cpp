/*
 * Moves two imported fixture copies through a chain of folders and checks that a project finds
 * them again, first by relative path and then by relinking one of them. The measuring function
 * prepares the folders and the project, and hands the project to the sweep, which loads it into a
 * fresh editor once the footage has moved a second time. Folder renames are what make the files go
 * missing, so each check has to come between the right two moves. Results gather in one struct
 * that the pass test and the line both read.
 */
#include "selfcheck/groups/RelinkGroup.h"

#include <system_error>

#include "editor/EditorModel.h"
#include "editor/ProjectPaths.h"
#include "selfcheck/ImportInTime.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace fs = std::filesystem;

namespace {

// The pause that lets the media opening a load starts run before the missing files are counted.
constexpr std::chrono::milliseconds openingPause{300};

// Relinks on the editor's own task and waits for the answer under the run's import limit (past it: no).
bool relinkInTime(SelfTestRun& run, EditorModel& editor, MainTaskScope& scope, const Uuid& asset,
                  const fs::path& file) {
    return awaitTask(scope, editor.relinkAsset(asset, file), run.limits().importLimit).value_or(false);
}

// Keeps the order of the assets, so comparing two of these lists shows a changed, lost, added or
// reordered asset.
std::vector<Uuid> assetIDs(const Project& project) {
    std::vector<Uuid> ids;
    for (const MediaAsset& asset : project.assets) ids.push_back(asset.id);
    return ids;
}

// Loads the group project into a new editor after its media has moved away, relinks the video from
// `elsewhere` and then offers the sound in its place.
void measureSweep(SelfTestRun& run, const Project& project, const fs::path& elsewhere, RelinkMeasurements& m) {
    const auto editor = makeSelfTestEditor();
    MainTaskScope scope;  // after the editor: its unfinished relinks go first
    editor->load(project, std::nullopt, false);
    pauseMainLoop(openingPause);
    // Counted before the first relink, which is expected to bring the number down from 2 to 0.
    m.missingBefore = static_cast<int>(editor->missingAssets().size());
    // Assets were added in the order of relinkFixtures(), and the sweep runs only when all of them
    // imported, so index 0 is the video in both lists.
    const Uuid video = project.assets[0].id;
    const bool first = relinkInTime(run, *editor, scope, video, elsewhere / relinkFixtures()[0]);
    // The same video asset is offered the sound file, which must be refused.
    const bool second = relinkInTime(run, *editor, scope, video, elsewhere / relinkFixtures()[1]);
    // The missing list is read after the refused relink, so an empty one shows both that the sound
    // was found without being asked for and that the refusal left the video linked.
    m.swept = first && !second && m.missingBefore == 2 && editor->missingAssets().empty() &&
              assetIDs(editor->project()) == assetIDs(project) &&
              allAssetsLoaded(editor->project().assets.values(), *editor);
}

}  // namespace

const std::vector<std::string>& relinkFixtures() {
    static const std::vector<std::string> names{"a_main.mp4", "b_tone.wav"};
    return names;
}

// An error while looking, such as a folder that cannot be read, gives false like an absent file.
bool fileExistsInFolder(const std::string& name, const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / name, error);
}

bool allAssetPathsExist(const std::vector<MediaAsset>& assets) {
    for (const MediaAsset& asset : assets) {
        std::error_code error;
        if (!fs::exists(asset.path, error)) return false;
    }
    return true;
}

std::optional<RelinkMeasurements> measureRelink(SelfTestRun& run) {
    const auto& names = relinkFixtures();
    // Tested before anything is written, so a skipped group leaves an earlier run's folder
    // untouched.
    for (const std::string& name : names)
        if (!fileExistsInFolder(name, run.mediaDir())) return std::nullopt;

    const fs::path root = run.outDir() / "relink";
    const fs::path first = root / "first", second = root / "second", elsewhere = root / "elsewhere";
    std::error_code ignored;
    // Leftovers must go first: renaming `first` onto a `second` that still has content would fail.
    fs::remove_all(root, ignored);
    // `second` and `elsewhere` are not created here, as the renames below bring them into being.
    fs::create_directories(first / "footage", ignored);

    Project project;
    for (const std::string& name : names) {
        const fs::path copy = first / "footage" / name;
        fs::copy_file(run.mediaDir() / name, copy, fs::copy_options::overwrite_existing, ignored);
        // The result can be empty at two levels, and either one leaves the file out of the count.
        const auto imported = importInTime(run.media(), copy, run.limits().importLimit);
        if (imported && *imported) project.assets.push_back(**imported);
    }
    RelinkMeasurements m;
    m.imported = static_cast<int>(project.assets.size());
    if (project.assets.size() != names.size()) return m;

    // Done before the rename, while the files still lie under `first`.
    makePathsRelative(project, first);
    fs::rename(first, second, ignored);
    // resolvePaths changes the project it is given, so it works on a copy and the sweep loads the
    // project without the resolved paths.
    Project resolved = project;
    const int found = resolvePaths(resolved, second);
    m.relative = project.assets.size() == 2 && found == 2 && allAssetPathsExist(resolved.assets.values()) &&
                 project.assets[0].relativePath == std::optional<std::string>("footage/a_main.mp4");

    // The footage folder itself takes the new name, so the video ends up at elsewhere/a_main.mp4
    // with no "footage" level in between.
    fs::rename(second / "footage", elsewhere, ignored);
    measureSweep(run, project, elsewhere, m);
    return m;
}

bool relinkPasses(const RelinkMeasurements& m) {
    return m.imported == static_cast<int>(relinkFixtures().size()) && m.relative && m.swept;
}

std::string relinkLine(const RelinkMeasurements& m) {
    using ReportText::of;
    const int wanted = static_cast<int>(relinkFixtures().size());
    // With a fixture short, `relative` and `swept` were never measured, so the line gives the
    // count instead of two misleading false values.
    if (m.imported != wanted)
        return "RELINK FAIL imported " + of(m.imported) + " of " + of(wanted) + " files";
    return std::string("RELINK ") + (relinkPasses(m) ? "OK" : "FAIL") + " relative=" + of(m.relative) +
           " swept=" + of(m.swept) + " missingBefore=" + of(m.missingBefore);
}

void runRelinkGroup(SelfTestRun& run) {
    const auto measured = measureRelink(run);
    if (!measured) {
        std::string names;
        for (const std::string& name : relinkFixtures()) names += (names.empty() ? "" : " and ") + name;
        run.log("RELINK SKIP needs " + names + " in the media folder");
        // Returns without recording, so a skip counts neither as a pass nor as a failure here.
        return;
    }
    run.log(relinkLine(*measured));
    run.record(relinkPasses(*measured));
}

}  // namespace lumivane
