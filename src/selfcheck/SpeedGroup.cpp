/*
 * Builds a three-clip project in memory, changes the speed on two copies of it and compares the
 * clip spans left with fixed tables. The group function supplies the imported assets, logs the
 * line and records the verdict.
 */
#include "selfcheck/SpeedGroup.h"

#include "model/Retime.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/SelfTestLists.h"

namespace lumivane {

namespace {

using Spans = std::vector<std::array<double, 2>>;

// Each 2 s clip shrinks to 1 s, and B moves from 2 to 1 to stay against A.
const Spans expectedFast = {{0, 1}, {1, 2}, {4, 5}};
// Each 2 s clip grows to 4 s, so B ends at 8 and C moves from 4 to 8.
const Spans expectedSlow = {{0, 4}, {4, 8}, {8, 9}};

}  // namespace

bool SpeedGroupResult::passed() const { return fast == expectedFast && slow == expectedSlow; }

std::string SpeedGroupResult::line() const {
    return std::string("SPEED GROUP ") + (passed() ? "OK" : "FAIL") + " fast=" + ReportText::of(fast) +
           " slow=" + ReportText::of(slow);
}

SpeedGroupResult checkSpeedChange(const SharedList<MediaAsset>& assets, const std::optional<Uuid>& video) {
    Project base;
    base.assets = assets;
    const Uuid v1 = base.videoTracks[0].id;
    const Clip a = selfTestClip(ClipKind::video, v1, video, 0, 2, 0);
    const Clip b = selfTestClip(ClipKind::video, v1, video, 2, 2, 2);
    base.clips = SharedList<Clip>{a, b, selfTestClip(ClipKind::solid, v1, std::nullopt, 4, 1)};

    // Copies keep the clip ids, so a.id and b.id name the same clips in both, and neither change
    // builds on the other.
    Project fast = base, slow = base;
    setSpeedClamped(fast, {a.id, b.id}, false, 2.0);
    setSpeedClamped(slow, {a.id, b.id}, false, 0.5);
    return {clipTimeSpans(fast.clips), clipTimeSpans(slow.clips)};
}

void runSpeedGroup(SelfTestRun& run) {
    const auto video = firstVideoWithSound(run.project.assets);
    // With no video the check still runs, on clips that name no asset.
    const auto result = checkSpeedChange(run.project.assets, video ? std::optional<Uuid>(video->id) : std::nullopt);
    run.log(result.line());
    run.record(result.passed());
}

}  // namespace lumivane
