/*
 * Times an import: the completion of importURLs reports first, may put the first added asset on
 * the timeline, and spawns importWatch, which polls the media store for the poster and the middle
 * frame. The start value taken before the request travels through the callback into the watch, so
 * all the reported times share one origin. launchClips also serves the hand-off check.
 */
#include "editor/launch/ImportCheck.h"

#include <QPointer>

#include "editor/DragPayload.h"
#include "editor/EditorModel.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/LaunchRoutine.h"
#include "media/MediaStore.h"

namespace lumivane {

namespace {

// The watch gives up on the poster this long after the start moment.
constexpr double watchLimit = 120;
constexpr double pollInterval = 0.05;

}  // namespace

std::vector<Clip> launchClips(const EditorModel& model, const Uuid& asset, double time) {
    const Project& project = model.project();
    const Uuid video = project.videoTracks.empty() ? newVideoTrackID : project.videoTracks[0].id;
    const Uuid audio = project.audioTracks.empty() ? newAudioTrackID : project.audioTracks[0].id;
    return model.makeClips(DragPayload::asset(asset), video, audio, time);
}

void importCheck(LaunchRoutine& routine) {
    const auto file = routine.arguments().path("--import-test");
    if (!file) return;
    const double start = routine.clock();
    QPointer<LaunchRoutine> alive(&routine);
    routine.model().importURLs({*file}, routine.arguments().has("--import-offer"),
                               [alive, start](std::vector<MediaAsset> added) {
                                   // The routine can be destroyed while the import runs; alive is
                                   // null then.
                                   if (!alive || added.empty()) return;
                                   LaunchRoutine& routine = *alive;
                                   routine.report(reportText("IMPORT imported %.2fs\n", routine.clock() - start));
                                   if (routine.arguments().has("--to-timeline"))
                                       routine.model().insertClips(launchClips(routine.model(), added[0].id, 0));
                                   routine.spawn(importWatch(routine, start, added[0]));
                               });
}

LaunchTask importWatch(LaunchRoutine& routine, double start, MediaAsset asset) {
    bool posterSeen = false;
    bool frameSeen = false;
    for (;;) {
        // The limit counts from the start of the import, so a slow import leaves less time for the
        // watch. A frame that never came ends the watch without a line of its own.
        if (routine.clock() - start >= routine.scaled(watchLimit)) {
            if (!posterSeen) routine.report("IMPORT poster never\n");
            co_return;
        }
        if (posterSeen && frameSeen) co_return;
        MediaStore& media = routine.model().media();
        if (!posterSeen && media.posters().count(asset.id)) {
            routine.report(reportText("IMPORT poster %.2fs\n", routine.clock() - start));
            posterSeen = true;
        }
        // Asked again on each poll until it yields something. An asset whose first second is 2 and
        // whose content lasts 10 s is asked for its frame at 7 s.
        if (!frameSeen && media.thumbnail(asset.id, asset.firstSecond() + asset.contentLength() / 2)) {
            routine.report(reportText("IMPORT frame %.2fs\n", routine.clock() - start));
            frameSeen = true;
        }
        co_await routine.sleep(pollInterval);
    }
}

}  // namespace lumivane
