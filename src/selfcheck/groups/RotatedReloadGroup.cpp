/*
 * Swaps an upright movie for a rotated one under the same file name, reloads it, and judges both
 * the size the asset reports and the picture the editor draws. The two are separate checks because
 * a correct size does not prove that the frame is turned. The drawing is judged by one pixel near
 * the left edge, which relies on the project being landscape and the turned movie portrait. Early
 * ends come back as a reason in the result, and the run function turns that reason or the
 * measurements into a line and a recorded result.
 */
#include "selfcheck/groups/RotatedReloadGroup.h"

#include <system_error>

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/LibraryGroupSupport.h"
#include "selfcheck/kit/FixtureFiles.h"

namespace lumivane {

namespace fs = std::filesystem;

std::optional<int> leftBarBrightness(const std::optional<QImage>& frame) {
    // The pixel judged is the second in its row, so a frame one pixel wide gives none as well.
    if (!frame || frame->isNull() || frame->width() < 2) return std::nullopt;
    // After the conversion each pixel is four bytes in the order red, green, blue, alpha, so bytes
    // 4 to 6 are the colours of the second pixel whatever format the frame came in.
    const QImage bytes = frame->convertToFormat(QImage::Format_RGBA8888);
    const uchar* row = bytes.constScanLine(bytes.height() / 2);
    return int{row[4]} + int{row[5]} + int{row[6]};
}

// No frame counts as not turned, never as dark. Sums up to 29 pass and 30 does not, which leaves
// room for a black that is slightly off zero.
bool drawnTurned(const std::optional<QImage>& frame) {
    const auto brightness = leftBarBrightness(frame);
    return brightness && *brightness < 30;
}

RotatedReloadResult measureRotatedReload(SelfTestRun& run) {
    const fs::path work = run.outDir() / "rotate-test";
    renewWorkFolder(work);
    const fs::path fixtures = run.outDir().parent_path() / "rot";
    const fs::path clip = work / "clip.mov";
    // The work folder exists by now, so the caller has to remove it after this end too.
    if (!somethingAt(fixtures / "plain.mov") || !somethingAt(fixtures / "tagged.mov"))
        return {RotatedReloadEnd::missingFixture, {}};

    copyFixtureFile("plain.mov", "clip.mov", fixtures, work);
    Project project = lockedProject();
    // A 720 × 1280 picture fitted into this frame is scaled by 720 / 1280 = 0.5625 to 405 wide,
    // leaving about 437 dark pixels on each side. A 1280 × 720 picture would fill the frame and
    // leave none.
    project.width = 1280;
    project.height = 720;
    const auto editor = loadedEditor(project, mediaPacing::settleBeforeImport);
    MainTaskScope scope;  // after the editor: its unfinished tasks go first
    const std::vector<MediaAsset> imported = importEClipWithoutReveal(*editor, clip, run.limits().importLimit);
    if (imported.empty()) return {RotatedReloadEnd::nothingImported, {}};
    const MediaAsset original = imported[0];
    editor->commit([original](Project& p) { appendAssetClip(p, original, 2.0); });

    std::error_code ignored;
    // The new movie takes the same path, so only the file's contents tell the reload that anything
    // differs.
    fs::remove(clip, ignored);
    copyFixtureFile("tagged.mov", "clip.mov", fixtures, work);
    runLibraryTask(run, scope, editor->reloadFromDisk({original.id}));

    RotatedReloadMeasurements m;
    if (const MediaAsset* found = asset(editor->project(), original.id)) {
        m.width = static_cast<int>(found->width);
        m.height = static_cast<int>(found->height);
        m.portraitSize = m.width == 720 && m.height == 1280;
    }
    // 0.5 s lies within the 2 s clip. A frame that does not arrive in time leaves m.frame empty,
    // and drawnTurned is then false.
    if (auto frame = awaitTask(scope, editor->frameImage(0.5), run.limits().frameLimit)) m.frame = std::move(*frame);
    m.drawnTurned = drawnTurned(m.frame);
    // An empty `end` is what tells the caller that the measurements are valid.
    return {std::nullopt, std::move(m)};
}

bool rotatedReloadPasses(const RotatedReloadMeasurements& m) { return m.portraitSize && m.drawnTurned; }

std::string rotatedReloadLine(const RotatedReloadMeasurements& m) {
    using ReportText::of;
    return std::string("RELOAD ROTATED ") + (rotatedReloadPasses(m) ? "OK" : "FAIL") +
           " portraitSize=" + of(m.portraitSize) + " (" + of(m.width) + "x" + of(m.height) +
           ") drawnTurned=" + of(m.drawnTurned);
}

void runRotatedReloadGroup(SelfTestRun& run) {
    const RotatedReloadResult result = measureRotatedReload(run);
    if (result.end == RotatedReloadEnd::missingFixture) {
        run.log(rotatedReloadSkipLine);
        run.record(false);
    } else if (result.end == RotatedReloadEnd::nothingImported) {
        // The movies are there but did not import: the check could not be made, which is no pass.
        run.report("RELOAD ROTATED FAIL no import", false);
    } else {
        run.log(rotatedReloadLine(result.measured));
        run.record(rotatedReloadPasses(result.measured));
    }
    removeWorkFolder(run.outDir() / "rotate-test");
}

}  // namespace lumivane
