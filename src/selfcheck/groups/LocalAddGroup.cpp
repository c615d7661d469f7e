/*
 * Checks typed add requests by turning the resulting project into a short layout text and
 * comparing it with an expected one. The fixture project is built once; each request is planned
 * from it, the plan is applied, and localAddLayout reduces the outcome to letters and start times.
 * The measurements are plain values that feed both the printed line and the recorded verdict, and
 * both go through localAddPasses, so the two cannot disagree.
 */
#include "selfcheck/groups/LocalAddGroup.h"

#include <algorithm>
#include <cmath>

#include "assistant/LocalAdd.h"
#include "assistant/MagicMention.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/Fixtures.h"

namespace lumivane {

namespace {

// In seconds. It absorbs rounding from adding starts and durations, and is far below the length of
// a frame.
constexpr double sameTime = 1e-6;

bool sameInstant(double a, double b) { return std::fabs(a - b) < sameTime; }

// An audio clip of the same link that starts and ends with it.
bool hasSoundInSync(const Clip& video, const Project& project) {
    return project.clips.find([&](const Clip& c) {
        return c.kind == ClipKind::audio && c.linkID == video.linkID && sameInstant(c.start, video.start) &&
               sameInstant(c.end(), video.end());
    }) != nullptr;
}

std::string layoutItem(const Clip& clip, const Project& project) {
    // Both a clip without an asset id and an id that the project does not hold end up as null
    // here. An empty name is treated the same way below, so the first character can be taken
    // without a further length check.
    const MediaAsset* asset =
        clip.assetID ? project.assets.find([&](const MediaAsset& a) { return a.id == *clip.assetID; }) : nullptr;
    if (!asset || asset->name.empty()) return "?" + ReportText::general(clip.start);
    // The whole first character of the UTF-8 name: its lead byte and the continuation bytes after it.
    std::size_t length = 1;
    while (length < asset->name.size() && (static_cast<unsigned char>(asset->name[length]) & 0xC0) == 0x80) ++length;
    // For a name that begins with the bytes C3 89, the mask turns 89 into 80, so both bytes are
    // kept. For "Ab" the loop stops at once and one byte is kept.
    const std::string letter = asset->name.substr(0, length);
    return letter + ReportText::general(clip.start);
}

// The linked sound and picture of one made-up asset, from `start` for 3 s.
void appendLinkedPair(Project& project, const MediaAsset& asset, double start, Uuid& video, Uuid& sound) {
    // One fresh link id for the two clips, together with the equal start and length, is what makes
    // hasSoundInSync accept the pair.
    const Uuid link = Uuid::random();
    Clip picture = selfTestClip(ClipKind::video, project.videoTracks.front().id, asset.id, start, 3);
    Clip audio = selfTestClip(ClipKind::audio, project.audioTracks.front().id, asset.id, start, 3);
    picture.linkID = audio.linkID = link;
    // The ids are read before the clips are moved into the project, because a clip must not be
    // relied on after the move.
    video = picture.id;
    sound = audio.id;
    project.clips.push_back(std::move(picture));
    project.clips.push_back(std::move(audio));
}

}  // namespace

AddFixture addFixture() {
    AddFixture f;
    // A and D go on the timeline while B and C stay in the library only. The starting layout is
    // therefore "A0 D3", and a new letter in a result shows that an unused asset was added.
    const MediaAsset a = fakeMovieAsset("A"), b = fakeMovieAsset("B"), c = fakeMovieAsset("C"), d = fakeMovieAsset("D");
    f.project.assets = SharedList<MediaAsset>{a, b, c, d};
    Uuid videoOfD, soundOfD;
    appendLinkedPair(f.project, a, 0, f.videoOfA, f.soundOfA);
    appendLinkedPair(f.project, d, 3, videoOfD, soundOfD);
    return f;
}

std::string localAddLayout(const Project& project) {
    // Pointers are enough here: the project is const and outlives the function, so the clips stay
    // where they are while the pointers are sorted.
    std::vector<const Clip*> videos;
    for (const Clip& clip : project.clips)
        if (clip.kind == ClipKind::video) videos.push_back(&clip);
    std::stable_sort(videos.begin(), videos.end(), [](const Clip* x, const Clip* y) { return x->start < y->start; });
    std::string text;
    bool unsynced = false;
    for (const Clip* clip : videos) {
        if (!text.empty()) text += ' ';
        text += layoutItem(*clip, project);
        // Once set, the flag stays set, so a single video clip without matching sound marks the
        // whole text. No expected layout contains " unsynced", so a placement that moves a picture
        // without its sound fails even when all the starts are right.
        unsynced = unsynced || !hasSoundInSync(*clip, project);
    }
    return unsynced ? text + " unsynced" : text;
}

std::string describeLocalAddResult(const QString& request, const std::vector<Uuid>& selected, const Project& project) {
    MagicPointers pointers;
    pointers.selected = selected;
    // As the assistant hands a request over: mentions written out in words, and marker mentions as times.
    const QString plain = MagicMention::describe(request, project.assets, MagicMention::clipLabels(project),
                                                 MagicMention::markerLabels(project));
    const QString mentions = MagicMention::replaceMarkerMentions(request, project);
    // A refused plan gives no project and then "-", which equals none of the expected layouts and
    // so counts as a failed placement.
    const std::optional<Project> added = appliedPlan(runLocalAdd(plain, mentions, pointers, project).plan);
    return added ? localAddLayout(*added) : "-";
}

LocalAddMeasurements measureLocalAdd(const AddFixture& f) {
    LocalAddMeasurements m;
    const Project& p = f.project;
    // Three requests that must be read as adding clips and three that must not, although each of
    // the latter also contains "add" or "clips".
    m.reads = isLocalAddRequest("add one more clip to end of video", p) &&
              isLocalAddRequest("put two more shots at the start", p) &&
              isLocalAddRequest("add one more clip after @selected", p) &&
              !isLocalAddRequest("add a title at the end", p) && !isLocalAddRequest("add captions", p) &&
              !isLocalAddRequest("make a new video with 5 clips", p);
    // Covers a number word, a digit and "another", which counts as one.
    m.counts = parseAddCount("add one more clip") == 1 && parseAddCount("add two more shots") == 2 &&
               parseAddCount("add 3 clips at the end") == 3 && parseAddCount("add another clip") == 1;

    struct Placement {
        const char* request;
        std::vector<Uuid> selected;
        const char* expected;
    };
    // Each expected text shows the 3 s insertion pushing later clips along. With B after A, D
    // moves from 3 to 6. At 0:01.5, A is split: B takes 1.5 to 4.5, the remaining 1.5 s of A runs
    // from 4.5 to 6, and D follows at 6.
    const Placement placements[] = {
        {"add one more clip to end of video", {}, "A0 D3 B6"},
        {"add one more clip to beginning of video", {}, "B0 A3 D6"},
        {"add one more clip after @selected", {f.videoOfA, f.soundOfA}, "A0 B3 D6"},
        {"add a clip before the second clip", {}, "A0 B3 D6"},
        {"add a clip at 0:01.5", {}, "A0 B1.5 A4.5 D6"},
    };
    m.placed = true;
    for (const Placement& placement : placements) {
        // The layout is stored before it is judged, outside the && below, so later requests still
        // run and appear in the line after one has failed.
        m.layouts.push_back(describeLocalAddResult(placement.request, placement.selected, p));
        m.placed = m.placed && m.layouts.back() == placement.expected;
    }
    return m;
}

bool localAddPasses(const LocalAddMeasurements& m) { return m.reads && m.counts && m.placed; }

std::string localAddLine(const LocalAddMeasurements& m) {
    return std::string("LOCAL ADD ") + (localAddPasses(m) ? "OK " : "FAIL ") +
           ReportText::checks({{"reads", m.reads}, {"counts", m.counts}, {"placed", m.placed}}) + " " +
           ReportText::quoted(m.layouts);
}

void runLocalAddGroup(SelfTestRun& run) {
    const LocalAddMeasurements measured = measureLocalAdd(addFixture());
    run.log(localAddLine(measured));
    run.record(localAddPasses(measured));
}

}  // namespace lumivane
