#include "selfcheck/kit/RippleTrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assistant/LocalZoom.h"
#include "editor/EditorModel.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

constexpr const char* trimmedLayout = "0.0-3.0 0.0-3.0 0.0-7.0 3.0-7.0";

}  // namespace

RippleTrimModel makeRippleTrimModel() {
    Project r;
    const Uuid vt = r.videoTracks.front().id;
    const Uuid at = r.audioTracks.front().id;
    const Track music = Track::make(TrackKind::audio);
    r.audioTracks.push_back(music);
    const Uuid link = Uuid::random();
    Clip v1 = selfTestClip(ClipKind::video, vt, std::nullopt, 0, 4);
    v1.linkID = link;
    Clip a1 = selfTestClip(ClipKind::audio, at, std::nullopt, 0, 4);
    a1.linkID = link;
    const Clip v2 = selfTestClip(ClipKind::video, vt, std::nullopt, 4, 4);
    const Clip m = selfTestClip(ClipKind::audio, music.id, std::nullopt, 0, 8);
    r.clips = SharedList<Clip>{v1, a1, v2, m};

    RippleTrimModel fixture{makeSelfTestEditor(), v1.id, v2.id, m.id};
    fixture.model->load(r, std::nullopt, false);
    return fixture;
}

bool clipTrackThenStartOrder(const Clip& a, const Clip& b) {
    const std::string trackA = a.trackID.string(), trackB = b.trackID.string();
    if (trackA == trackB) return a.start < b.start;
    return trackA < trackB;
}

std::string clipRangesText(const EditorModel& model) {
    std::vector<Clip> clips(model.project().clips.begin(), model.project().clips.end());
    std::sort(clips.begin(), clips.end(), clipTrackThenStartOrder);
    std::vector<std::string> items;
    for (const Clip& clip : clips)
        items.push_back(ReportText::fixed(clip.start, 1) + "-" + ReportText::fixed(clip.start + clip.duration, 1));
    std::sort(items.begin(), items.end());
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
    return text;
}

bool isRippleTrimmedLayout(const EditorModel& model) { return clipRangesText(model) == trimmedLayout; }

std::optional<std::string> runSetTransformTool(const nlohmann::json& arguments, EditorModel& model,
                                               std::chrono::milliseconds limit) {
    return runToolLive("set_transform", arguments, model, limit).error;
}

Project withPlanApplied(const Project& project, const std::optional<MagicPlan>& plan) {
    Project edited = project;
    if (plan)
        for (const MagicTask& task : plan->tasks) task.edit.apply(edited, 1);
    return edited;
}

Project applyLocalZoomRequest(const QString& request, const MagicPointers& pointers, const Project& project) {
    return withPlanApplied(project, runLocalZoom(request, pointers, project).plan);
}

bool isVideoClipOfAsset(const Clip& clip, const Uuid& assetID) {
    return clip.kind == ClipKind::video && clip.assetID == assetID;
}

bool isTitleEndingWithClip(const Clip& clip, const std::optional<Clip>& other) {
    const double otherEnd = other ? other->start + other->duration : -1;
    return std::fabs(clip.start + clip.duration - otherEnd) < 0.05 && clip.text.string == "Title";
}

}  // namespace lumivane
