/*
 * Checks speed ramps in two stages: first on the model alone, then by exporting the ramped project
 * and comparing the file's length with the model's. measureRamp builds the ramped project and
 * collects the readings, and the split, flat and slow-middle variants each edit their own copy so
 * the exported project keeps the main ramp. Normalising comes last, since the exported length is
 * judged against the normalised duration. The verdict and the printed lines are both worked out
 * from the same two structs.
 */
#include "selfcheck/groups/RampGroup.h"

#include <cmath>
#include <limits>

#include "media/MediaRuntime.h"
#include "media/MediaStore.h"
#include "model/ClipPlacement.h"
#include "model/Normalize.h"
#include "model/ProjectQueries.h"
#include "model/Retime.h"
#include "platform/dispatch/DispatchQueue.h"
#include "selfcheck/ExportAndReport.h"
#include "selfcheck/MainLoopWait.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"

namespace lumivane {

namespace {

// The first value is the speed, the next four are fractions of the source where the first ease
// begins and ends and the last one begins and ends, and the final two are the speeds outside them.
// Over 4 s of source this ramp is at full speed from 1 s to 3 s in.
const RampSetting mainRamp{4, 0, 0.25, 0.75, 1, 1, 1};
// Both eases have no width, so the whole source plays at speed 4.
const RampSetting flatRamp{4, 0, 0, 1, 1, 1, 1};
const RampSetting slowMiddle{0.25, 0.3, 0.4, 0.6, 0.7, 1, 1};

// The comparison is strict, so a NaN or an infinite difference counts as not near.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

// Source -> timeline -> source at n x 0.37 s into the clip's source, up to 4 s.
bool roundTrips(const Clip& a) {
    // Takes eleven points, from n = 0 to n = 10 at 3.7 s; the next would be 4.07 s, past the 4 s
    // of source.
    for (int n = 0; n * 0.37 <= 4; ++n) {
        const double s = a.sourceStart + n * 0.37;
        const double t = a.start + a.timelineSpan(a.sourceStart, s);
        if (std::fabs(a.sourceTime(t) - s) > 1e-4) return false;
    }
    return true;
}

void measureSplit(const Project& ramped, const Clip& a, RampMeasurements& m) {
    Project copy = ramped;
    m.mid = a.start + 0.3 * a.duration;
    // Read from the unsplit clip, as the value the right half is compared with. On a ramped clip,
    // 30 % of the duration is not 30 % of the source, so it has to go through the curve.
    m.sourceAtMid = a.sourceTime(m.mid);
    split(copy, {a.id}, m.mid);
    Clips halves;
    for (const Clip& clip : copy.clips)
        if (isVideoClipOnTrack(clip, copy.videoTracks[0].id)) halves.push_back(clip);
    halves = clipsByStart(halves);
    // Stored before the count is tested, so the debug line can show the pieces even when the split
    // did not give two.
    m.halves = clipSourceSpans(halves);
    if (halves.size() != 2) return;
    const Clip& h0 = halves[0];
    const Clip& h1 = halves[1];
    // The halves together must cover the old source, the right one must begin at the source second
    // under the cut, and its speed there must be the old one. The last test catches a curve that
    // starts over in the new clip instead of carrying on.
    m.split = near(h0.sourceSpan() + h1.sourceSpan(), a.sourceSpan(), 0.001) &&
              near(h1.sourceStart, m.sourceAtMid, 1e-4) &&
              near(h1.speedAt(h1.sourceStart), a.speedAt(h1.sourceStart), 1e-9);
}

void measureFlat(const Project& ramped, const Uuid& a, const Uuid& b, RampMeasurements& m) {
    Project copy = ramped;
    setRamp(copy, {a, b}, false, flatRamp);
    const Clip* y = clip(copy, a);
    // Four seconds of source at a constant speed 4 last 1 s. A ramp without eases must be stored
    // as plain speed, so a ramp still present fails even when the duration is right.
    m.flat = y && !y->ramp && near(y->duration, 1, 0.04);
}

void measureMiddle(const Project& ramped, const Clip& a, const Uuid& b, RampMeasurements& m) {
    Project copy = ramped;
    setRamp(copy, {a.id, b}, false, slowMiddle);
    const Clip* x = clip(copy, a.id);
    if (!x) return;
    const double span = x->sourceSpan();
    const double s0 = x->sourceStart;
    m.middleDuration = x->duration;
    // The flat parts take 0.6 of the span at speed 1 and 0.2 at speed 0.25, which gives 0.6 + 0.8
    // = 1.4 spans. The eases cover the other 0.2 and add between 0.2 and 0.8, so 1.84 lies inside
    // the possible 1.6 to 2.2. For a 4 s span that means about 7.36 s.
    m.middle = near(x->speedAt(s0 + 0.1 * span), 1, 1e-6) && near(x->speedAt(s0 + 0.5 * span), 0.25, 1e-6) &&
               near(x->speedAt(s0 + 0.9 * span), 1, 1e-6) && near(span, a.sourceSpan(), 0.02) &&
               near(x->duration, 1.84 * span, 0.6);
}

// The length of a written file as the media layer reads it; 0 when it can't be read.
double fileLength(SelfTestRun& run, const std::filesystem::path& file) {
    // The file is opened on the store's work queue, and the lambda holds its own copy of the path,
    // so it does not depend on this function's argument.
    const auto length = awaitWork<double>(
        MediaStore::workQueue(),
        [path = file.string()] {
            const auto opened = openMedia(path);
            return opened ? opened->probe.duration : 0.0;
        },
        run.limits().importLimit);
    // A wait that runs out gives 0 as well, the same as an unreadable file.
    return length.value_or(0);
}

}  // namespace

RampMeasurements measureRamp(const MediaAsset& video) {
    Project project;
    const Uuid v1 = project.videoTracks[0].id;
    Clip a = selfTestClip(ClipKind::video, v1, video.id, 0, 4, 0.5);
    a.linkID = Uuid::random();
    // Copied after the link is set, so both clips carry the same linkID; the copy then needs its
    // own id, kind and track.
    Clip b = a;
    b.id = Uuid::random();
    b.kind = ClipKind::audio;
    b.trackID = project.audioTracks[0].id;
    const Clip c = selfTestClip(ClipKind::solid, v1, std::nullopt, 4, 1);
    project.clips = SharedList<Clip>{a, b, c};

    RampMeasurements m;
    m.ramped = project;
    setRamp(m.ramped, {a.id, b.id}, false, mainRamp);
    const Clip* ra = clip(m.ramped, a.id);
    const Clip* rb = clip(m.ramped, b.id);
    const Clip* rc = clip(m.ramped, c.id);
    // Returning here leaves the flags false and the length 0, which rampPasses rejects.
    if (!ra || !rb || !rc) return m;
    const Clip ramped = *ra;

    m.footage = std::fabs(ramped.sourceSpan() - 4);
    m.length = ramped.duration;
    // C may start later than A's new end but not before it; the small allowance covers rounding.
    m.together = near(rb->duration, ramped.duration, 1e-6) && rc->start >= ramped.end() - 1e-6;
    m.trips = roundTrips(ramped);
    m.ends = near(ramped.speedAt(ramped.sourceStart), 1, 1e-6) && near(ramped.speedAt(ramped.sourceStart + 2), 4, 1e-6);
    m.aStart = ramped.start;
    m.aDuration = ramped.duration;
    m.bStart = rb->start;
    m.bDuration = rb->duration;
    measureSplit(m.ramped, ramped, m);
    if (ramped.ramp) {
        const SpeedRamp mirrored = ramped.ramp->mirrored(video.endSecond);
        // With the source starting at 0.5 s this is second 0.8, inside the first ease, where the
        // speed is still changing. Mirroring in a 10 s video moves it to 9.2 s, and the speed read
        // there must be the same.
        const double s = ramped.sourceStart + 0.3;
        m.mirrorDeviation = std::fabs(mirrored.speed(video.endSecond - s, 4) - ramped.speedAt(s));
    } else {
        // The default of 0 would count as a perfect mirror, so a missing ramp needs a value that
        // fails the limit.
        m.mirrorDeviation = std::numeric_limits<double>::infinity();
    }
    measureFlat(m.ramped, a.id, b.id, m);
    measureMiddle(m.ramped, ramped, b.id, m);

    normalize(m.ramped);
    // Looked up again because normalize may have changed the clip list that the earlier pointers
    // refer to.
    const Clip* after = clip(m.ramped, c.id);
    m.after = after ? after->start : 0;
    m.rampedDuration = duration(m.ramped);
    return m;
}

bool rampPasses(const RampMeasurements& m, const RampExport& exported) {
    const bool lasts = near(exported.length, m.rampedDuration, 0.1);
    // Half of the 4 s runs at speed 4 and takes 0.5 s; the eases cover 2 s between speeds 1 and 4,
    // so they take 0.5 to 2 s. The total must lie between 1 and 2.5 s, and the limits here are set
    // around that.
    return m.footage < 0.02 && m.length > 1.2 && m.length < 3.0 && m.together && m.trips && m.ends && m.split &&
           m.mirrorDeviation < 1e-9 && m.flat && m.middle && exported.made && lasts;
}

std::vector<std::string> rampLines(const RampMeasurements& m, const RampExport& exported) {
    using ReportText::fixed;
    using ReportText::of;
    std::vector<std::string> lines;
    const bool passed = rampPasses(m, exported);
    if (!passed)
        lines.push_back("RAMP DEBUG v=" + of(m.aStart) + "+" + of(m.aDuration) + " a=" + of(m.bStart) + "+" +
                        of(m.bDuration) + " after=" + of(m.after) + " halves=" + of(m.halves) + " mid=" + of(m.mid) +
                        " src(mid)=" + of(m.sourceAtMid));
    // This limit, and those for footage and mirrored below, repeat the ones in rampPasses. They
    // must be changed together, or a line could say something other than the verdict.
    const bool lasts = near(exported.length, m.rampedDuration, 0.1);
    lines.push_back(std::string("RAMP ") + (passed ? "OK" : "FAIL") + " footage=" + of(m.footage < 0.02) +
                    " length=" + fixed(m.length, 2) + " together=" + of(m.together) + " trips=" + of(m.trips) +
                    " ends=" + of(m.ends) + " split=" + of(m.split) + " mirrored=" + of(m.mirrorDeviation < 1e-9) +
                    " flat=" + of(m.flat) + " middle=" + of(m.middle) + " (" + fixed(m.middleDuration, 2) +
                    "s) export=" + of(exported.made) + " lasts=" + of(lasts) + " (" + fixed(exported.length, 2) +
                    " of " + fixed(m.rampedDuration, 2) + ")");
    return lines;
}

std::vector<std::array<double, 4>> clipSourceSpans(const std::vector<Clip>& clips) {
    std::vector<std::array<double, 4>> rows;
    for (const Clip& c : clips) rows.push_back({c.start, c.duration, c.sourceStart, c.sourceSpan()});
    return rows;
}

void runRampGroup(SelfTestRun& run) {
    if (!run.canExport()) return;
    const auto video = firstVideoWithSound(run.project.assets);
    // Without a video that has sound the group is also left out, with no line and no result.
    if (!video) return;
    RampMeasurements measured = measureRamp(*video);
    const auto file = run.outDir() / "ramp.mp4";
    RampExport exported;
    exported.made = exportAndReport(run, measured.ramped, ExportSettings{}, file);
    // Read even after a failed export, but a length found then can't pass, because the verdict
    // also needs `made`.
    exported.length = fileLength(run, file);
    for (const auto& line : rampLines(measured, exported)) run.log(line);
    run.record(rampPasses(measured, exported));
}

}  // namespace lumivane
