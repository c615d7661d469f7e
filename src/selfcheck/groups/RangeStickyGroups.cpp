/*
 * Two independent groups: one checks a project's in and out points and its marker, the other which
 * clips count as touching something on their left. The range group adds its values to a copy of
 * the run's project, exports only that range, and tests saving, loading and snapping on the same
 * copy. The sticky group needs just three solid clips in memory, so it also runs when exporting
 * isn't possible.
 */
#include "selfcheck/groups/RangeStickyGroups.h"

#include <algorithm>
#include <cmath>

#include "model/Gaps.h"
#include "selfcheck/ExportAndReport.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/groups/HistoryGroup.h"
#include "selfcheck/kit/FrameGrabs.h"
#include "selfcheck/kit/Probes.h"
#include "timeline/TimelineTrim.h"

namespace lumivane {

namespace {

bool hasMarkers(const Project& project) { return project.markers && !project.markers->empty(); }

bool rangeIsKept(const Project& project) {
    return project.inPoint && *project.inPoint == 1.0 && project.outPoint && *project.outPoint == 2.5;
}

}  // namespace

Project rangeProject(const Project& base) {
    Project project = base;
    project.inPoint = 1.0;
    project.outPoint = 2.5;
    Marker drop;
    drop.id = Uuid::random();
    // Lies inside the 1.0–2.5 s range.
    drop.time = 1.2;
    drop.name = "Beat drop";
    drop.tint = MarkerTint::green;
    project.markers = SharedList<Marker>{drop};
    return project;
}

ExportSettings rangeExportSettings() {
    ExportSettings settings;
    settings.height = 360;
    settings.rangeOnly = true;
    return settings;
}

bool rangeKeptInText(const Project& range) {
    const auto read = decodeProjectOrNil(encodeProjectOrNil(range));
    return read && hasMarkers(*read) && (*read->markers)[0].name == "Beat drop" && rangeIsKept(*read);
}

// Makes a project text without the markers key by encoding, removing the key and decoding again.
// The reader must accept the missing key, give no markers and still keep both range points.
bool opensWithoutMarkers(const Project& range) {
    // The file holds the project's own object under "project".
    auto file = jsonDictionaryOrNil(encodeProjectOrNil(range));
    if (!file) return false;
    const auto project = file->find("project");
    if (project == file->end() || !project->is_object()) return false;
    // The iterator points into `file`, so this changes the very object that is encoded on the next
    // line.
    project->erase("markers");
    const auto read = decodeProjectOrNil(jsonDataOrNil(file));
    return read && !hasMarkers(*read) && rangeIsKept(*read);
}

bool snapsToMarker(const Project& range) {
    const auto targets = snapTimes(range, {});
    // An exact search is enough as long as snapTimes hands out the marker's time unchanged; any
    // arithmetic on it could make this miss.
    return std::find(targets.begin(), targets.end(), 1.2) != targets.end();
}

bool rangePasses(const RangeMeasurement& m) {
    // From 1.0 to 2.5 s is 1.5 s of picture. A track of 1.45 s passes, one of 1.57 s does not.
    return std::fabs(m.length - 1.5) < 0.06 && m.kept && m.opensOld && m.snaps;
}

std::string rangeLine(const RangeMeasurement& m) {
    using ReportText::of;
    return std::string("RANGE ") + (rangePasses(m) ? "OK" : "FAIL") + " length=" + of(m.length) +
           " kept=" + of(m.kept) + " opensOld=" + of(m.opensOld) + " snaps=" + of(m.snaps);
}

void runRangeGroup(SelfTestRun& run) {
    if (!run.canExport()) return;
    const Project range = rangeProject(run.project);
    const auto file = run.outDir() / "range.mp4";
    const bool made = exportAndReport(run, range, rangeExportSettings(), file);
    RangeMeasurement m;
    // Only a file this export made is read: without one the length stays 0 and the group fails.
    if (const auto info = made ? probeMovie(file, run.limits().frameLimit) : std::nullopt)
        for (const av::TrackInfo& track : info->tracks)
            if (track.type == av::TrackType::video) {
                m.length = track.range.duration;
                // Only the first video track counts; the length of a sound track is never used.
                break;
            }
    // These three need no file, so they are measured even after a failed export and the line still
    // shows which part broke.
    m.kept = rangeKeptInText(range);
    m.opensOld = opensWithoutMarkers(range);
    m.snaps = snapsToMarker(range);
    run.log(rangeLine(m));
    run.record(rangePasses(m));
}

bool stickyEdgesHold() {
    Project project;
    project.videoTracks = SharedList<Track>{Track::make(TrackKind::video)};
    const Uuid track = project.videoTracks[0].id;
    const Clip a = selfTestClip(ClipKind::solid, track, std::nullopt, 0, 2);
    const Clip b = selfTestClip(ClipKind::solid, track, std::nullopt, 2, 2);
    const Clip c = selfTestClip(ClipKind::solid, track, std::nullopt, 6, 2);
    project.clips = SharedList<Clip>{a, b, c};
    // A has no clip before it but starts at 0, and the start of the timeline counts as touching.
    if (!TimelineTrim::touchesLeftNeighbour({a}, project)) return false;
    if (!TimelineTrim::touchesLeftNeighbour({b}, project)) return false;
    // B ends at 4 s and C starts at 6 s, so the 2 s gap must count as not touching.
    return !TimelineTrim::touchesLeftNeighbour({c}, project);
}

void runStickyEdgeGroup(SelfTestRun& run) {
    const bool passed = stickyEdgesHold();
    run.log(passed ? "STICKY EDGE OK" : "STICKY EDGE FAIL");
    run.record(passed);
}

}  // namespace lumivane
