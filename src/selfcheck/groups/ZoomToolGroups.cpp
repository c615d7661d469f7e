/*
 * Sends zoom requests through two routes, the set_transform tool on an editor and worded requests
 * on plain project values, and checks the transforms that result. The predicates at the top read a
 * transform by pointer and take null as a failure, so the measuring functions need no checks of
 * their own for a lost clip. In both groups later steps build on earlier ones, above all the
 * removal of a zoom, which needs the zoomed state before it. The run functions report one line and
 * one verdict for each group.
 */
#include "selfcheck/groups/ZoomToolGroups.h"

#include <cmath>

#include "assistant/LocalZoom.h"
#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/RippleTrim.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "selfcheck/kit/ToolCalls.h"

namespace lumivane {

namespace {

using Json = nlohmann::json;
using ReportText::of;
using ReportText::verdict;

// Null stands both for a clip that is gone and for one without a transform. The pointer reaches
// into the given project, which must outlive it.
const ClipTransform* transformOf(const Project& project, const Uuid& id) {
    const Clip* found = clip(project, id);
    return found && found->transform ? &*found->transform : nullptr;
}

// The expected numbers follow from the call: the ramp starts at 1 s and ends at 1 + 1.5 = 2.5 s,
// and a focus of 0.75 lies 0.25 right of the centre, which at scale 2 needs a shift of -0.5. Time
// 0 lies before the ramp, so effective must give nothing there; 3 s lies after it, so the full
// scale applies.
bool zoomedIn(const ClipTransform* t) {
    if (!t || t->scale != 2 || !t->zoom) return false;
    const ZoomMove& z = *t->zoom;
    if (!(z.mode == ZoomMode::zoomIn && z.p1 == 1 && z.p2 == 2.5 && std::fabs(t->x + 0.5) < 0.000000001)) return false;
    const auto after = t->effective(3);
    return !t->effective(0) && after && after->scale == 2;
}

// The last 2 s of a 6 s clip run from 6 - 2 = 4 to 6 s.
bool zoomedOut(const ClipTransform* t) {
    return t && t->zoom && t->zoom->mode == ZoomMode::zoomOut && t->zoom->p3 == 4 && t->zoom->p4 == 6 &&
           !t->zoom->smooth;
}

// The transform itself must survive: taking a zoom off removes the move and leaves the scale. A
// clip without any transform fails.
bool zoomTakenOff(const ClipTransform* t) { return t && !t->zoom && t->scale == 2; }

// Looks at the first content item only. The order of the tests matters: front needs a list that
// isn't empty, and the text must be known to be a string, since get throws on another type. The
// quotes in the search keep longer words such as "zoomed" from matching.
bool reportsZoom(const std::optional<MCPContent>& content) {
    if (!content || content->empty() || !content->front().is_object()) return false;
    const auto text = content->front().find("text");
    return text != content->front().end() && text->is_string() &&
           text->get<std::string>().find("\"zoom\"") != std::string::npos;
}

}  // namespace

// No answer and an answer holding an error both become none, so the caller sees a single kind of
// failure.
std::optional<MCPContent> getProjectContent(EditorModel& editor) {
    const auto answer = awaitToolAnswer("get_project", Json::object(), editor, nullptr);
    if (!answer || !answer->ok()) return std::nullopt;
    return answer->value();
}

ZoomToolResult measureZoomTool(const ProjectReport& report) {
    Project project;
    const Clip solid = selfTestClip(ClipKind::solid, project.videoTracks[0].id, std::nullopt, 0, 6);
    project.clips.assign({solid});
    auto editor = makeSelfTestEditor();
    editor->load(project, std::nullopt, false);
    const std::string id = solid.id.string();

    ZoomToolResult r;
    // The tool gives back an error text, or nothing on success, so an empty optional is the good
    // outcome. This text is kept for the report line.
    r.inError = runSetTransformTool(
        {{"clip_id", id}, {"zoom", "in"}, {"zoom_start", 1.0}, {"zoom_seconds", 1.5}, {"focus_x", 0.75}}, *editor);
    r.in = !r.inError && zoomedIn(transformOf(editor->project(), solid.id));
    // Must be asked while the zoom in is still on the clip, before the calls below replace it and
    // take it off.
    r.shown = reportsZoom(report(*editor));
    const auto outError =
        runSetTransformTool({{"clip_id", id}, {"zoom", "out"}, {"zoom_seconds", 2.0}, {"zoom_smooth", false}}, *editor);
    r.out = !outError && zoomedOut(transformOf(editor->project(), solid.id));
    const auto offError = runSetTransformTool({{"clip_id", id}, {"zoom", "off"}}, *editor);
    r.off = !offError && zoomTakenOff(transformOf(editor->project(), solid.id));
    // Here the sense is reversed: the check passes when an error comes back.
    r.refusesBad = runSetTransformTool({{"clip_id", id}, {"zoom", "sideways"}}, *editor).has_value();
    return r;
}

std::string zoomToolLine(const ZoomToolResult& r) {
    return "ZOOM TOOL " + verdict(r.passes()) + " in=" + of(r.in) + " shown=" + of(r.shown) + " out=" + of(r.out) +
           " off=" + of(r.off) + " refusesBad=" + of(r.refusesBad) + " " + r.inError.value_or("");
}

// Leaves the report argument at its default, so the editor's project is read through the real
// get_project call.
void runZoomToolGroup(SelfTestRun& run) {
    const ZoomToolResult result = measureZoomTool();
    run.report(zoomToolLine(result), result.passes());
}

LocalZoomResult measureLocalZoom() {
    Project p0;
    const Uuid v1 = p0.videoTracks[0].id;
    const Clip first = selfTestClip(ClipKind::solid, v1, std::nullopt, 0, 4);
    const Clip second = selfTestClip(ClipKind::solid, v1, std::nullopt, 4, 4);
    p0.clips.assign({first, second});

    LocalZoomResult r;
    // The second sentence also asks for something to be added, so the word "add" alone must not
    // count as a zoom request.
    r.asks = isLocalZoomRequest(QStringLiteral("@selected add zoom animation")) &&
             !isLocalZoomRequest(QStringLiteral("add a clip at the end"));

    // The playhead at 6 s lies in the second solid (4 to 8 s) while the first is selected, which
    // shows that the selection wins. The count of two clips is tested too, because transformOf
    // also gives null for a clip that has vanished.
    const Project r2 = applyLocalZoomRequest(QStringLiteral("@selected add zoom animation"), {6, {first.id}, {}}, p0);
    const ClipTransform* zoomed = transformOf(r2, first.id);
    r.selected = r2.clips.size() == 2 && zoomed && zoomed->zoom && zoomed->zoom->mode == ZoomMode::zoomIn &&
                 zoomed->scale == 2 && !transformOf(r2, second.id);

    // Starts again from p0, not r2, so the first solid has no transform yet. With nothing
    // selected, the playhead at 6 s picks the second solid.
    const Project r3 = applyLocalZoomRequest(QStringLiteral("zoom in and out 1.5x"), {6, {}, {}}, p0);
    const ClipTransform* underPlayhead = transformOf(r3, second.id);
    r.inOutAtPlayhead = underPlayhead && underPlayhead->zoom && underPlayhead->zoom->mode == ZoomMode::inOut &&
                        underPlayhead->scale == 1.5 && !transformOf(r3, first.id);

    // Works on r2, where the first solid already carries a zoom at scale 2; on p0 there would be
    // nothing to remove.
    const Project r4 = applyLocalZoomRequest(QStringLiteral("remove the zoom"), {1, {first.id}, {}}, r2);
    r.off = zoomTakenOff(transformOf(r4, first.id));
    return r;
}

std::string localZoomLine(const LocalZoomResult& r) {
    return "LOCAL ZOOM " + verdict(r.passes()) + " asks=" + of(r.asks) + " selected=" + of(r.selected) +
           " inOutAtPlayhead=" + of(r.inOutAtPlayhead) + " off=" + of(r.off);
}

void runLocalZoomGroup(SelfTestRun& run) {
    const LocalZoomResult result = measureLocalZoom();
    run.report(localZoomLine(result), result.passes());
}

}  // namespace lumivane
