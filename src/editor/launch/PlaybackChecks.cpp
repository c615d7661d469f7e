/*
 * Sets up the view and selection for a scripted run, and measures how closely the viewer follows
 * the playhead. The measuring checks move or play the model, then poll the engine's shown time
 * against the model's playhead between short sleeps, so the event loop keeps running while they
 * watch. Times come from the routine's clock, and the limits on polling are stretched by its time
 * scale. Samples are gathered in local lists and written as report lines at the end of a stage.
 * The loop check finishes by ending the process, so checks placed after it in the chain do not
 * follow it.
 */
#include "editor/launch/PlaybackChecks.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/LaunchRoutine.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "platform/av/MediaReader.h"
#include "playback/PlaybackEngine.h"

namespace lumivane {

namespace {

// The scrub check's waits for scrub frames, the settle and each jump give up after these.
constexpr double scrubFramesLimit = 120;
constexpr double settleLimit = 3.0;
constexpr double jumpLimit = 2.0;
// At 16 ms a step the moves take at least 3.84 s when the time scale is 1.
constexpr int scrubSteps = 240;
constexpr int jumps = 24;

std::string mode(bool exact) { return exact ? "exact" : "fast"; }

}  // namespace

// --- Set-up switches -------------------------------------------------------------------------------

LaunchTask seekCheck(LaunchRoutine& routine) {
    const auto time = routine.arguments().number("--seek");
    // Without a number the check ends before its wait, as the two checks below do.
    if (!time) co_return;
    co_await routine.sleep(1.5);
    routine.model().seek(*time);
}

LaunchTask zoomCheck(LaunchRoutine& routine) {
    const auto pps = routine.arguments().number("--pps");
    if (!pps) co_return;
    co_await routine.sleep(1.5);
    routine.model().setViewport(*pps, 0.0);
}

LaunchTask rowsCheck(LaunchRoutine& routine) {
    const auto rows = routine.arguments().number("--rows");
    if (!rows) co_return;
    co_await routine.sleep(1.5);
    routine.model().setViewport(std::nullopt, std::nullopt, std::nullopt, *rows);
    routine.model().centreRows();
}

void selectFirstCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--select-first")) return;
    EditorModel& model = routine.model();
    // An empty project has no first clip to index, so the selection is left as it is.
    if (model.project().clips.empty()) return;
    model.select(withLinked(model.project(), {model.project().clips[0].id}));
}

void reverseFirstCheck(LaunchRoutine& routine) {
    if (routine.arguments().has("--reverse-first")) routine.model().reverse();
}

LaunchTask editMarkerCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--edit-marker")) co_return;
    const auto markers = sortedMarkers(routine.model().project());
    if (markers.size() < 2) co_return;
    // The id is copied before the wait, so the marker is the one that was second in sorted order
    // at this moment, even if the project changes meanwhile.
    const Uuid second = markers[1].id;
    co_await routine.sleep(0.8);
    routine.model().setEditingMarker(second);
}

// --- The loop check ----------------------------------------------------------------------------------

std::string wrapGapText(double wrap, const std::vector<FrameSample>& frames) {
    double longest = 0;
    // With a wrap at 10.0, a 33 ms gap ending at 9.8 and a 120 ms gap ending at 10.2 give "120
    // ms"; a gap ending at 10.5 or later is left out. With no frame near the wrap the text is "0
    // ms".
    for (const FrameSample& sample : frames)
        if (std::abs(sample.at - wrap) < 0.5) longest = std::max(longest, sample.gap);
    return reportText("%.0f ms", longest * 1000);
}

std::optional<double> typicalGap(const std::vector<FrameSample>& frames) {
    if (frames.empty()) return std::nullopt;
    std::vector<double> gaps;
    for (const FrameSample& sample : frames) gaps.push_back(sample.gap);
    std::sort(gaps.begin(), gaps.end());
    // The middle of the sorted gaps, or the upper of the two middle ones for an even count: 16,
    // 17, 33 and 50 ms give 33 ms.
    return gaps[gaps.size() / 2];
}

LaunchTask loopCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--loop-test")) co_return;
    co_await routine.sleep(3);
    EditorModel& model = routine.model();
    PlaybackEngine& engine = model.engine();

    const double length = duration(model.project());
    model.setLoop(true);
    if (routine.arguments().has("inout")) {
        model.commitScriptedRange(length);
        // Starts shortly before the place where playback wraps or, with a range, at 30% of the
        // length plus a second: 7.0 for a 20 s project. Without a range the same project starts at
        // 18.0, and one shorter than 2 s starts at 0.
        model.seek(0.3 * length + 1.0);
    } else {
        model.seek(std::max(0.0, length - 2.0));
    }
    co_await routine.sleep(0.5);

    model.play();
    double lastChange = routine.clock();
    double lastPlayhead = model.playhead;
    std::vector<FrameSample> frames;
    std::vector<double> wraps;
    // A negative value marks that no frame has been seen yet.
    double lastShown = -1.0;
    const double start = routine.clock();
    while (routine.clock() - start < routine.scaled(7.2)) {
        co_await routine.sleep(0.002);
        const double now = routine.clock();
        const double shown = engine.shownTime();
        if (shown != lastShown) {
            // The first change only starts the timing.
            if (lastShown >= 0) frames.push_back({now, now - lastChange});
            lastChange = now;
            lastShown = shown;
        }
        const double p = model.playhead;
        // Only a backward step of more than half a second counts as a wrap: from 9.98 to 0.02
        // does, while a small correction does not.
        if (p < lastPlayhead - 0.5) {
            wraps.push_back(now);
            double first = engine.shownTime();
            // The viewer can still show a frame from the end of the loop when the playhead has
            // already wrapped, so this gives it up to 50 short waits to come within half a second
            // of the new position.
            for (int i = 0; i < 50 && first > p + 0.5; ++i) {
                co_await routine.sleep(0.001);
                first = engine.shownTime();
            }
            const auto range = inOutRange(model.project());
            routine.report(reportText("LOOP wrap: playhead %.4f, first frame shown %.4f (loop start %.4f)\n", p, first,
                                      range ? range->lower : 0.0));
            // Read again because playback went on during the waits above; `p` is out of date by
            // now.
            lastPlayhead = model.playhead;
        } else {
            lastPlayhead = p;
        }
    }

    // Without a single new frame there is no typical frame to give.
    const auto typical = typicalGap(frames);
    routine.report(typical ? reportText("LOOP typical frame %.0f ms\n", *typical * 1000)
                           : std::string("LOOP typical frame none\n"));
    model.pause();
    std::string gaps;
    // Worked out only after the measuring loop, because frames shown in the half second after a
    // wrap count as well.
    for (std::size_t i = 0; i < wraps.size(); ++i) gaps += (i ? ", " : "") + wrapGapText(wraps[i], frames);
    routine.report("LOOP wraps=" + std::to_string(wraps.size()) + " longest gap at each: " + gaps + "\n");
    routine.exitProcess(0);
}

// --- The scrub check ---------------------------------------------------------------------------------

std::optional<std::array<double, 3>> averageColor(const av::VideoFrame& frame) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.bytesPerLine < frame.width * 4) return std::nullopt;
    const std::vector<std::uint8_t>& bytes = *frame.pixels;
    // The last row may lack its padding: 1920 by 2 pixels with 8192 bytes a line needs 8192 + 7680
    // = 15872 bytes, not 16384.
    if (bytes.size() < static_cast<std::size_t>(frame.bytesPerLine) * static_cast<std::size_t>(frame.height - 1) +
                           static_cast<std::size_t>(frame.width) * 4)
        return std::nullopt;
    double red = 0, green = 0, blue = 0;
    std::size_t count = 0;
    // Every eighth pixel of every eighth row is enough for an average: 1920 by 1080 gives 240 *
    // 135 = 32400 samples. The size checks above guarantee at least one, so the count is never
    // zero.
    for (int y = 0; y < frame.height; y += 8) {
        const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.bytesPerLine);
        for (int x = 0; x < frame.width; x += 8) {
            const std::uint8_t* pixel = row + 4 * x;
            // The bytes of a pixel are read as blue, green, red; the fourth is ignored.
            blue += pixel[0];
            green += pixel[1];
            red += pixel[2];
            ++count;
        }
    }
    return std::array<double, 3>{red / count, green / count, blue / count};
}

LaunchTask scrubCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--scrub-test")) co_return;
    co_await routine.sleep(4);
    EditorModel& model = routine.model();
    PlaybackEngine& engine = model.engine();
    const bool exact = routine.arguments().has("exact");

    UuidSet assetIDs;
    for (const Clip& clip : model.project().clips)
        if (clip.kind == ClipKind::video && clip.assetID) assetIDs.insert(*clip.assetID);
    const double readyStart = routine.clock();
    // Exact mode does not use scrub frames, so it skips this wait and reports about 0.0 s.
    // Otherwise the check goes on after the limit even if frames are still missing.
    if (!exact)
        while (!model.scrubFramesReady(assetIDs) && routine.clock() - readyStart < routine.scaled(scrubFramesLimit))
            co_await routine.sleep(0.1);
    routine.report(reportText("SCRUB frames ready after %.1fs\n", routine.clock() - readyStart));

    // Scrub moves: the playhead swings from a fifth of the way in, forward and back.
    const double length = duration(model.project());
    const double moveStart = routine.clock();
    int updates = 0;
    double lastShown = -1.0;
    for (int step = 0; step < scrubSteps; ++step) {
        // For a 10 s project the playhead starts at 2.0, peaks at about 7.0 near step 86, is back
        // at 2.0 near step 171 and ends near 6.5. The cap just short of the end takes effect only
        // in projects under a second long.
        const double position = std::min(0.2 * length + (1 - std::cos(2.2 * step / 60)) * std::min(0.35 * length, 2.5),
                                         length - 0.1);
        if (exact)
            model.seek(position);
        else
            model.scrub(position);
        co_await routine.sleep(0.016);
        // At most one update is counted for a step, so the reported rate cannot exceed the rate of
        // the steps themselves.
        if (engine.shownTime() != lastShown) ++updates;
        lastShown = engine.shownTime();
    }
    const double elapsed = routine.clock() - moveStart;
    const double stopTime = routine.clock();
    const double fps = model.project().fps;
    // Settled means within one and a half frames, 0.05 s at 30 frames a second. If the limit
    // passes first, the line below still appears, with a time of about the limit.
    while (std::abs(engine.shownTime() - model.playhead) > 1.5 / fps &&
           routine.clock() - stopTime < routine.scaled(settleLimit))
        co_await routine.sleep(0.002);
    routine.report(reportText("SCRUB %s: viewer updated %.0f times a second, exact frame %.0f ms after stopping "
                              "(shown %.3f, playhead %.3f)\n",
                              mode(exact).c_str(), elapsed > 0 ? updates / elapsed : 0.0,
                              (routine.clock() - stopTime) * 1000, engine.shownTime(), model.playhead));

    // The exact frame against the scrub proxy's picture of the same time.
    if (!exact && engine.lastFrame()) {
        // Copied before the scrub frame is asked for, since the engine's last frame may be another
        // one afterwards.
        const av::VideoFrame measured = *engine.lastFrame();
        const auto exactColor = averageColor(measured);
        engine.scrub(model.playhead, *model.media().scrubCache);
        co_await routine.sleep(0.3);
        const auto& shown = engine.lastFrame();
        // Equal pixels mean that no new picture arrived within the wait, and comparing a frame
        // with itself would say nothing, so the line is left out.
        if (exactColor && shown && shown->pixels != measured.pixels)
            if (const auto scrubColor = averageColor(*shown))
                routine.report(reportText("SCRUB colour exact RGB %.1f %.1f %.1f, scrub frame %.1f %.1f %.1f\n",
                                          (*exactColor)[0], (*exactColor)[1], (*exactColor)[2], (*scrubColor)[0],
                                          (*scrubColor)[1], (*scrubColor)[2]));
        // The scrub frame was asked of the engine directly, past the model, so the request is
        // dropped and the playhead's own frame is asked for before the jumps are timed.
        engine.cancelScrub();
        model.showPlayheadFrame();
    }

    // Jumps across the project in a spread-out order.
    std::vector<double> seekTimes;
    // Scrubbing accepts a picture up to 0.8 s away from the playhead, while exact seeking must
    // come within one and a half frames.
    const double tolerance = exact ? 1.5 / fps : 0.8;
    for (int i = 0; i < jumps; ++i) {
        // 7 and 24 share no factor, so each of the 24 places is visited once, between 10% and
        // about 87% of the length. A 60 s project is asked for 6, 20, 34, 48, then 14 s.
        const double target = (0.1 + 0.8 * ((7 * i) % jumps) / static_cast<double>(jumps)) * length;
        const double moved = routine.clock();
        if (exact)
            model.seek(target);
        else
            model.scrub(target);
        while (std::abs(engine.shownTime() - model.playhead) > tolerance &&
               routine.clock() - moved < routine.scaled(jumpLimit))
            co_await routine.sleep(0.001);
        // A jump that never arrives enters the list with about the limit's time. The rest that
        // follows is not counted.
        seekTimes.push_back((routine.clock() - moved) * 1000);
        co_await routine.sleep(0.2);
    }
    std::sort(seekTimes.begin(), seekTimes.end());
    // The median is the upper of the two middle times, and the shown and asked times are those
    // after the last jump.
    routine.report(reportText("SEEK %s: median %.0f ms, slowest %.0f ms (shown vs asked: %.3f / %.3f)\n",
                              mode(exact).c_str(), seekTimes[jumps / 2], seekTimes.back(), engine.shownTime(),
                              model.playhead));
}

LaunchTask filmstripCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--scrub-test")) co_return;
    co_await routine.sleep(12);
    EditorModel& model = routine.model();
    const SharedList<MediaAsset> assets = model.project().assets;
    for (const MediaAsset& asset : assets) {
        if (asset.kind != MediaKind::video) continue;
        const double started = routine.clock();
        int ready = 0;
        // Asks for 101 positions, 0 to 1 inclusive in steps of 0.01. The mean time covers the
        // requests that gave no image too.
        for (int k = 0; k <= 100; ++k)
            if (model.media().stripImage(asset, k / 100.0)) ++ready;
        const double each = (routine.clock() - started) * 1000 / 101;
        routine.report("SCRUB " + asset.name + " " + std::to_string(ready) + "/101 frames ready, " +
                       reportText("%.2f", each) + " ms each\n");
    }
}

}  // namespace lumivane
