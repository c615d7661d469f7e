/*
 * Checks how clips follow an edited neighbour and how solo, lock and older track texts behave,
 * using only projects built here. The STICKY checks share one fixed layout, whose clips are kept
 * both in the project and by name so that their ids can be looked up after a move. Each measure
 * function yields plain flags, which the passes function joins into the verdict for the logged
 * line and the record. An expected clip that isn't found counts as a failed check.
 */
#include "selfcheck/groups/StickyTracksGroups.h"

#include "model/ClipPlacement.h"
#include "model/ProjectQueries.h"
#include "model/Retime.h"
#include "model/SavedDocument.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"

namespace lumivane {

namespace {

using ReportText::of;

// The named clips are copies of those in the project: their ids match, but changing one here
// doesn't change the project.
struct EdgesProject {
    Project project;
    Clip a, b, c, d, e;
};

// The numbers passed to selfTestClip are start and duration, so B is 4-6 and E 9-10. The gap from
// 7 to 9 separates E from the chain A, B, C.
EdgesProject edgesProject() {
    EdgesProject p;
    const Uuid v1 = p.project.videoTracks[0].id;
    const Uuid a1 = p.project.audioTracks[0].id;
    const Uuid link = Uuid::random();
    p.a = selfTestClip(ClipKind::solid, v1, std::nullopt, 0, 4);
    p.b = selfTestClip(ClipKind::solid, v1, std::nullopt, 4, 2);
    p.b.linkID = link;
    p.c = selfTestClip(ClipKind::solid, v1, std::nullopt, 6, 1);
    p.d = selfTestClip(ClipKind::solid, a1, std::nullopt, 4, 2);
    p.d.linkID = link;
    p.e = selfTestClip(ClipKind::solid, v1, std::nullopt, 9, 1);
    // The project gets copies, so the link ids must be set before this.
    p.project.clips.assign({p.a, p.b, p.c, p.d, p.e});
    return p;
}

// The start of the clip with that id in the map; none when it is not there.
std::optional<double> startIn(const ClipMap& clips, const Uuid& id) {
    const auto found = clips.find(id);
    if (found == clips.end()) return std::nullopt;
    return found->second.start;
}

std::optional<double> startIn(const Project& project, const Uuid& id) {
    const Clip* found = clip(project, id);
    if (!found) return std::nullopt;
    return found->start;
}

// The edges project with A's end moved to `end`: the changed A and what follows it.
std::pair<Clip, ClipMap> movedEnd(const EdgesProject& p, double end) {
    // Only a copy of A is changed. The project passed on still holds the old A ending at 4, so the
    // ripple has both the old and the new end to work from.
    Clip changed = p.a;
    changed.setEnd(end);
    return {changed, rippleFollowing(ClipMap{{p.a.id, changed}}, p.project)};
}

// A's end goes from 4 to 3, so the chain shifts by -1: B 4 to 3, C 6 to 5, and D from 4 to 3
// through its link. A clip missing from the map gives an empty optional, which never equals a
// number.
bool measurePulled(const EdgesProject& p) {
    const ClipMap moved = movedEnd(p, 3).second;
    return startIn(moved, p.b.id) == 3.0 && startIn(moved, p.c.id) == 5.0 && startIn(moved, p.d.id) == 3.0 &&
           !moved.contains(p.e.id);
}

// A's end goes from 4 to 7, so C shifts by 3 from 6 to 9 and now ends at 10. E starts at 9 and has
// to give way only as far as that end, hence 10 and not 12.
bool measureGrew(const EdgesProject& p) {
    auto [changed, moved] = movedEnd(p, 7);
    if (!(startIn(moved, p.c.id) == 9.0 && startIn(moved, p.e.id) == 10.0)) return false;
    // The changed A must be in the map too; otherwise the layout would be judged with A still at
    // 0-4 instead of 0-7.
    moved.insert_or_assign(p.a.id, changed);
    return canPlace(p.project, moved);
}

bool measureSpeed() {
    Project following;
    const Uuid v1 = following.videoTracks[0].id;
    const Clip f = selfTestClip(ClipKind::video, v1, std::nullopt, 0, 4);
    const Clip g = selfTestClip(ClipKind::solid, v1, std::nullopt, 4, 2);
    following.clips.assign({f, g});
    // Copied before either speed change, so both projects start from the same layout and differ
    // only in the following flag.
    Project staying = following;
    setSpeedClamped(staying, {f.id}, false, 2);
    setSpeedClamped(following, {f.id}, true, 2);
    const Clip* fast = clip(following, f.id);
    // At speed 2 the 4 s clip lasts 2 s. G then starts at 2 when following and stays at 4 when
    // not.
    return fast && fast->duration == 2 && startIn(following, g.id) == 2.0 && startIn(staying, g.id) == 4.0;
}

}  // namespace

// Must stay without "solo" and "locked": with those keys in the text, the check would no longer
// show what a missing key reads as.
const char* const oldTrackText =
    R"({"id":"6F1D8C64-1B2E-4C38-9A6E-0B9C1F6A1B2C","kind":"audio","hidden":false,"muted":false,"gainDB":0})";

std::optional<bool> trackNeitherSoloNorLocked(const std::optional<Track>& track) {
    if (!track) return std::nullopt;
    return !track->solo && !track->locked;
}

// A text that can't be read gives false, and comparing with true turns an empty answer into false
// as well.
bool decodesUnswitched(const std::string& trackText) {
    const Result<Track> read = SavedDocument::readTrack(trackText);
    return read && trackNeitherSoloNorLocked(*read) == true;
}

StickyMeasurements measureSticky() {
    const EdgesProject edges = edgesProject();
    // Filled by position, so the order must match the fields of StickyMeasurements.
    return {measurePulled(edges), measureGrew(edges), measureSpeed()};
}

TracksMeasurements measureTracks() {
    TracksMeasurements m;
    m.decode = decodesUnswitched(oldTrackText);

    // Relies on a new project having at least two audio and two video tracks.
    Project project;
    project.audioTracks.edit(1).solo = true;
    // The first track itself isn't changed, so only the solo on the other one can silence it.
    m.solo = !isAudible(project, project.audioTracks[0]) && isAudible(project, project.audioTracks[1]);

    project.videoTracks.edit(0).locked = true;
    const Clip h = selfTestClip(ClipKind::solid, project.videoTracks[0].id, std::nullopt, 0, 1);
    const Clip i = selfTestClip(ClipKind::solid, project.videoTracks[1].id, std::nullopt, 0, 1);
    project.clips.assign({h, i});
    m.lock = unlockedClips(project, {h.id, i.id}) == UuidSet{i.id};
    return m;
}

bool stickyPasses(const StickyMeasurements& m) { return m.pulled && m.grew && m.speed; }
bool tracksPasses(const TracksMeasurements& m) { return m.decode && m.solo && m.lock; }

std::string stickyLine(const StickyMeasurements& m) {
    return std::string("STICKY ") + (stickyPasses(m) ? "OK" : "FAIL") + " pulled=" + of(m.pulled) +
           " grew=" + of(m.grew) + " speed=" + of(m.speed);
}

std::string tracksLine(const TracksMeasurements& m) {
    return std::string("TRACKS ") + (tracksPasses(m) ? "OK" : "FAIL") + " decode=" + of(m.decode) +
           " solo=" + of(m.solo) + " lock=" + of(m.lock);
}

void runStickyGroup(SelfTestRun& run) {
    const StickyMeasurements measured = measureSticky();
    run.log(stickyLine(measured));
    run.record(stickyPasses(measured));
}

void runTracksGroup(SelfTestRun& run) {
    const TracksMeasurements measured = measureTracks();
    run.log(tracksLine(measured));
    run.record(tracksPasses(measured));
}

}  // namespace lumivane
