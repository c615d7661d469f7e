/*
 * Plays two copies of an imported file while a polling loop mutes the track or moves clips, then
 * reduces what it saw to one report line. handoffCheck only requests the import; its completion
 * inserts the clips and spawns runHandoffCheck. That task collects playhead samples for
 * handoffMotion and follows the viewer's frame times itself. Captions and the loop range are set
 * up before play(), because the measuring clock starts right after it.
 */
#include "editor/launch/HandoffCheck.h"

#include <QPointer>

#include <algorithm>
#include <memory>

#include "analysis/Transcripts.h"
#include "editor/EditorModel.h"
#include "editor/launch/ImportCheck.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/LaunchRoutine.h"
#include "media/MediaStore.h"
#include "playback/PlaybackEngine.h"

namespace lumivane {

namespace {

constexpr double longestReported = 4.0;
constexpr double transcriptLimit = 90;
constexpr double settleBeforePlay = 1.5;
constexpr double playSpan = 3.5;
constexpr double sampleFrom = 0.5;
constexpr double muteAt = 1.0;
constexpr double unmuteAfter = 0.7;
constexpr double firstMoveAt = 1.0;
constexpr double moveEvery = 0.8;
constexpr int movesMade = 3;
constexpr double movedAfter = 0.5;  // clips starting later than this are moved
constexpr double pollInterval = 0.002;

// Runs as a task of its own, so the polling loop keeps sampling while this one waits.
LaunchTask unmuteLater(LaunchRoutine& routine) {
    co_await routine.sleep(unmuteAfter);
    routine.report("MUTE off\n");
    routine.model().commitTrackMute(false);
}

}  // namespace

void handoffCheck(LaunchRoutine& routine) {
    const auto file = routine.arguments().path("--handoff-test");
    if (!file) return;
    // The import can complete after the routine is gone; the QPointer is null then and the
    // callback leaves without touching it.
    QPointer<LaunchRoutine> alive(&routine);
    routine.model().importURLs({*file}, false, [alive](std::vector<MediaAsset> added) {
        if (!alive || added.empty()) return;
        LaunchRoutine& routine = *alive;
        EditorModel& model = routine.model();
        const MediaAsset asset = added[0];
        // The second copy begins where the first ends; both go in as one undo step.
        std::vector<Clip> clips = launchClips(model, asset.id, 0);
        const std::vector<Clip> second = launchClips(model, asset.id, asset.contentLength());
        clips.insert(clips.end(), second.begin(), second.end());
        model.insertClips(clips);
        // The length is only printed and does not shorten playback: a 10 s file gives len=4.0, a
        // 2.5 s file len=2.5.
        routine.spawn(runHandoffCheck(routine, asset, std::min(longestReported, asset.contentLength())));
    });
}

HandoffMotion handoffMotion(const PlayheadSamples& samples, double window) {
    if (samples.empty()) return {window, 0};
    HandoffMotion motion;
    double stillStart = samples.front().first;
    for (std::size_t k = 1; k < samples.size(); ++k) {
        // The margin makes rounding noise count as standing still. stillStart is the clock time of
        // the last sample that advanced. For the samples (0, 0), (0.1, 0), (0.2, 0), (0.3, 0.1)
        // the longest still is 0.2: the last sample advances, so it moves stillStart to 0.3 and
        // adds nothing.
        if (samples[k].second > samples[k - 1].second + 0.000001)
            stillStart = samples[k].first;
        else
            motion.longestStill = std::max(motion.longestStill, samples[k].first - stillStart);
    }
    // Negative when the playhead lags behind the clock: 2.9 s of travel in 3.0 s gives -0.1. A
    // single sample gives 0.
    motion.drift = (samples.back().second - samples.front().second) - (samples.back().first - samples.front().first);
    return motion;
}

LaunchTask runHandoffCheck(LaunchRoutine& routine, MediaAsset asset, double length) {
    EditorModel& model = routine.model();
    const LaunchArguments& arguments = routine.arguments();

    if (arguments.has("--handoff-captions")) {
        model.addCaptions(UuidSet{});
        if (const auto sound = model.media().audioURL(asset.id)) {
            Transcripts& store = routine.transcripts();
            const double limit = routine.scaled(transcriptLimit);
            // Adapts the store's callback to something the coroutine can await. done(true) is
            // called whatever transcript pointer arrives, so the run goes on without a transcript
            // too.
            const std::function<void(std::function<void(bool)>)> wait = [&store, path = *sound,
                                                                         limit](std::function<void(bool)> done) {
                store.ready(path, limit, [done](std::shared_ptr<const Transcript>) { done(true); });
            };
            auto ready = routine.completion<bool>(wait);
            co_await ready;
        }
        routine.report("CAPTIONS " + std::to_string(model.captionBlocks().size()) + "\n");
    }
    co_await routine.sleep(settleBeforePlay);

    if (arguments.has("--handoff-loop")) {
        // Straight into the project, as the range was set without an edit: no undo step.
        Project project = model.project();
        project.inPoint = 0.5;
        model.setProject(project);
        // Read back so that the out point is added to what the model holds after the first call,
        // not to the older copy.
        project = model.project();
        project.outPoint = 2.0;
        model.setProject(project);
        model.setLoop(true);
    }

    model.play();
    const double t0 = routine.clock();
    double lastChange = routine.clock();
    // A negative value means that there is no earlier frame time to compare with, so the first
    // valid one only sets the baseline.
    double lastShown = -1.0;
    double longestGap = 0;
    int backward = 0;
    int moves = 0;
    bool acted = false;
    PlayheadSamples samples;
    const bool mute = arguments.has("--handoff-mute");
    const int moveLimit = arguments.has("--handoff-none") ? 0 : movesMade;
    // The clock itself is not scaled, so each limit goes through scaled() before it is compared:
    // at a time scale of 0.5 the 3.5 s span ends after 1.75 s.
    const auto elapsed = [&] { return routine.clock() - t0; };

    while (elapsed() < routine.scaled(playSpan)) {
        if (mute && !acted && elapsed() > routine.scaled(muteAt)) {
            routine.report("MUTE on\n");
            model.commitTrackMute(true);
            routine.spawn(unmuteLater(routine));
            acted = true;
        }
        // The due time comes from the count of moves, not from the last move, so a late poll does
        // not push the later ones back. One pass makes at most one move.
        if (moves < moveLimit && elapsed() > routine.scaled(moves * moveEvery + firstMoveAt)) {
            // Gathered anew for each move, since the one before can have changed the starts. With
            // a 10 s file the copy at 10 s is picked and the one at 0 stays.
            std::vector<Uuid> later;
            for (const Clip& clip : model.project().clips)
                if (clip.start > movedAfter) later.push_back(clip.id);
            model.commitHandoffMove(later);
            ++moves;
            acted = true;
        }
        if (elapsed() > routine.scaled(sampleFrom)) {
            const double now = routine.clock();
            samples.emplace_back(now, model.playhead);
        }
        if (elapsed() > routine.scaled(sampleFrom)) {
            const double shown = model.engine().shownTime();
            // A NaN closes the running gap, is not counted as backward, and makes the next valid
            // time a new baseline, because lastShown >= 0 is false for it.
            if (shown != lastShown) {  // a NaN always differs
                const double now = routine.clock();
                if (lastShown >= 0) {
                    longestGap = std::max(longestGap, now - lastChange);
                    if (shown < lastShown) ++backward;
                }
                lastShown = shown;
                lastChange = now;
            }
        }
        // Gives the main thread back to the event loop between polls.
        co_await routine.sleep(pollInterval);
    }

    // The window, 3.5 - 0.5 = 3 s before scaling, matters only when no sample was taken.
    const HandoffMotion motion = handoffMotion(samples, routine.scaled(playSpan - sampleFrom));
    routine.report(reportText("HANDOFF longest still %.0f ms, drift %.0f ms, playing=%s len=%.1f, moves %d, "
                              "longest between viewer frames %.0f ms, backward %d\n",
                              motion.longestStill * 1000, motion.drift * 1000, model.isPlaying() ? "yes" : "no",
                              length, moves, longestGap * 1000, backward));
}

}  // namespace lumivane
