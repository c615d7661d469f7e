/*
 * Checks zoom moves, typed times and transition spans against values worked out by hand, each on
 * data built in memory. For each group a measure function fills in flags, a line function turns
 * them into text, and a run function calls both and reports the line with the verdict. The flags
 * of one group are gathered independently, so a failing one doesn't keep the later ones from being
 * measured and printed. The run functions for zoom and timecode pass in the shared preferences;
 * the transition checks need none.
 */
#include "selfcheck/groups/ZoomTimeGroups.h"

#include <QImage>

#include <cmath>

#include "editor/EditorModel.h"
#include "model/ClipPlacement.h"
#include "model/ProjectQueries.h"
#include "model/Transitions.h"
#include "platform/prefs/Preferences.h"
#include "render/RenderLayer.h"
#include "render/TimelineInstruction.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/SelfTestClip.h"
#include "selfcheck/kit/CheckPredicates.h"
#include "selfcheck/kit/FrameGrabs.h"
#include "selfcheck/kit/SelfTestEditor.h"

namespace lumivane {

namespace {

using ReportText::of;
using ReportText::verdict;

// std::to_string widens each byte to int, so the channels print as numbers, not characters: an
// opaque red gives "[255, 0, 0, 255]".
std::string pixelText(const std::array<std::uint8_t, 4>& p) {
    return "[" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + "]";
}

// Two levels of absence: a null pointer means no such clip or no transform, while a pointer to an
// empty optional means a transform without a move. Callers must test both before reading the move.
// The pointer reaches into the project's clip, so it has to be fetched again after an edit.
const std::optional<ZoomMove>* zoomOf(const Project& project, const Uuid& id) {
    const Clip* found = clip(project, id);
    return found && found->transform ? &found->transform->zoom : nullptr;
}

// Splits a solid of 0 to 8 s at 4 s. The left part is found under the old id, the right one under
// the id that split returns. Weights are asked in each part's own time: 3.99 in the right part is
// 7.99 of the whole move, where it has almost run out, and 0 there is the old 4 s, where it is
// full.
bool splitKeepsTheMove(const ZoomMove& inOut) {
    Project z;
    Clip solid = selfTestClip(ClipKind::solid, z.videoTracks[0].id, std::nullopt, 0, 8);
    solid.transform = ClipTransform{2, 0.9, 0, inOut};
    z.clips.assign({solid});
    const UuidSet right = split(z, {solid.id}, 4);
    if (right.empty()) return false;
    const auto* leftMove = zoomOf(z, solid.id);
    const auto* rightMove = zoomOf(z, *right.begin());
    if (!leftMove || !*leftMove || !rightMove || !*rightMove) return false;
    return (*leftMove)->weight(3.9) == 1 && (*rightMove)->weight(0) == 1 && (*rightMove)->weight(3.99) < 0.01;
}

// Toggles the same clip twice on one editor. The first toggle must leave scale 2, a move and a
// playhead past 0; the second must remove the move alone, so the transform and its scale stay. The
// first outcome is settled in put before the second toggle changes the clip it was read from.
bool toggles(Preferences& preferences) {
    Project project;
    const Clip solid = selfTestClip(ClipKind::solid, project.videoTracks[0].id, std::nullopt, 0, 6);
    project.clips.assign({solid});
    auto editor = makeSelfTestEditor(preferences);
    editor->load(project, std::nullopt, false);
    editor->toggleZoom(solid.id);
    const Clip* on = clip(editor->project(), solid.id);
    const bool put = on && on->transform && on->transform->scale == 2 && on->transform->zoom && editor->playhead > 0;
    editor->toggleZoom(solid.id);
    const Clip* off = clip(editor->project(), solid.id);
    return put && off && off->transform && !off->transform->zoom && off->transform->scale == 2;
}

// A 64 × 36 picture, red on the left half and blue on the right, zoomed in on by a 4 s image clip whose
// offset shows the blue half once the move is full.
void drawZoom(ZoomResult& r) {
    QImage picture(64, 36, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(255, 0, 0));
    for (int y = 0; y < 36; ++y)
        for (int x = 32; x < 64; ++x) picture.setPixelColor(x, y, QColor(0, 0, 255));
    Project z;
    // At scale 2 the picture is two frames wide, and an offset of -0.5 moves it half a frame to
    // the left, so its right half fills the frame. A point near the left edge is therefore red
    // before the move and blue once it is full.
    Clip image = selfTestClip(ClipKind::image, z.videoTracks[0].id, std::nullopt, 0, 4);
    image.transform = ClipTransform{2, -0.5, 0, ZoomMove::make(ZoomMode::zoomIn, 4)};
    const RenderLayer layer = RenderLayer::make(image, RenderLayer::Image{picture, 0, 0, 1}, nullptr,
                                                SourceColor::standard, TransitionEdges{}, std::nullopt);
    // 2400 ticks at 600 a second are 4 s, the length of the image clip, so both sampled times, 0
    // and 3 s, lie inside the instruction.
    const TimelineInstruction instruction({av::MediaTime{0, 600}, av::MediaTime{2400, 600}}, {layer}, {}, {}, false,
                                          64, 36, 0, 0);
    r.px0 = samplePixelRGBA(instruction, 0, 64, 36);
    r.px3 = samplePixelRGBA(instruction, 3, 64, 36);
    // Index 0 is red and 2 is blue. The bounds allow some deviation in colour, but an even mix of
    // about 128 each fails them. The pixels are kept in the result so that the line can show what
    // was drawn.
    r.drawn = r.px0[0] >= 201 && r.px0[2] < 50 && r.px3[2] >= 201 && r.px3[0] < 50;
}

}  // namespace

ZoomResult measureZoom(Preferences& preferences) {
    ZoomResult r;
    const ZoomMove m = ZoomMove::make(ZoomMode::inOut, 8);
    const double eased = m.weight(0.5);
    r.inOut = m.weight(0) == 0 && eased > 0 && eased < 1 && m.weight(4) == 1 && m.weight(7.99) < 0.01;
    ZoomMove linear = m;
    linear.smooth = false;
    // With a ramp from 0 to 2 s, the linear weight at 1 s is 1/2. Only the copy is made linear; m
    // stays smooth for the edge and split checks below.
    r.linear = std::fabs(linear.weight(1) - 0.5) < 1e-9 && m.p2 == 2;
    const ZoomMove in = ZoomMove::make(ZoomMode::zoomIn, 8);
    const ZoomMove out = ZoomMove::make(ZoomMode::zoomOut, 8);
    r.modes = in.weight(7.9) == 1 && out.weight(0) == 1 && out.weight(7.99) < 0.01;
    // At 4 s the move is full, so the scale is 2 and the picture overhangs the frame by (2 - 1) /
    // 2 = 0.5 on each side. The wanted 0.9 must come back as 0.5, the furthest offset that
    // uncovers no edge.
    const ClipTransform beyond{2, 0.9, 0, m};
    const auto shown = beyond.effective(4);
    r.edge = shown && shown->x == 0.5;
    r.split = splitKeepsTheMove(m);
    r.toggle = toggles(preferences);
    drawZoom(r);
    return r;
}

std::string zoomLine(const ZoomResult& r) {
    return "ZOOM " + verdict(r.passes()) + " inOut=" + of(r.inOut) + " linear=" + of(r.linear) + " modes=" +
           of(r.modes) + " edge=" + of(r.edge) + " split=" + of(r.split) + " toggle=" + of(r.toggle) +
           " drawn=" + of(r.drawn) + " " + pixelText(r.px0) + " " + pixelText(r.px3);
}

void runZoomGroup(SelfTestRun& run) {
    const ZoomResult result = measureZoom(Preferences::shared());
    run.report(zoomLine(result), result.passes());
}

// The expected seconds follow from reading the last two digits or the last field as frames at 30 a
// second: "1000" is 10 s and 0 frames, "1:02:03" is 62 + 3/30 = 62.1, "00:00:02:15" is 2 + 15/30 =
// 2.5, and "12" is 12/30 = 0.4. "abc" must give no time at all.
bool measureTimecode(const Preferences& preferences) {
    return allTimeTextsParse({{"1000", 10.0}, {"1:02:03", 62.1}, {"00:00:02:15", 2.5}, {"12", 0.4}, {"abc", std::nullopt}},
                             preferences);
}

std::string timecodeLine(bool passed) { return "TIMECODE " + verdict(passed); }

void runTimecodeGroup(SelfTestRun& run) {
    const bool passed = measureTimecode(Preferences::shared());
    run.report(timecodeLine(passed), passed);
}

TransitionsResult measureTransitions() {
    Project t;
    const Uuid v1 = t.videoTracks[0].id;
    const Clip a = selfTestClip(ClipKind::video, v1, std::nullopt, 0, 2);
    // B begins 2 s into its source and plays at speed 4, so 2 / 4 = 0.5 s of earlier material is
    // there, just enough for the dissolve to lie wholly before the cut.
    Clip b = selfTestClip(ClipKind::video, v1, std::nullopt, 2, 1, 2, 4);
    b.transitionIn = Transition{TransitionKind::dissolve, 0.5};
    t.clips.assign({a, b});

    TransitionsResult r;
    const auto dissolve = transitionSpan(t, a, b);
    r.head = dissolve && std::fabs(dissolve->start - 1.5) < 1e-9 && dissolve->end == 2.0 && dissolve->beforeCut;
    const TransitionEdges revealed = transitionEdges(t, b);
    r.plan = std::fabs(revealed.headExtension - 0.5) < 1e-9 && revealed.reveal && revealed.reveal->start == 1.5;

    b.transitionIn = Transition{TransitionKind::dipToBlack, 1.0};
    // The project was given its clips by value, so the changed b must be assigned again; otherwise
    // the queries below would still find the dissolve in it.
    t.clips.assign({a, b});
    const auto dip = transitionSpan(t, a, b);
    // Half of the 1 s dip lies on each side of the cut at 2 s: 2 - 0.5 = 1.5 and 2 + 0.5 = 2.5.
    // Seen from A, the outgoing clip, the concealing part ends at the cut.
    r.dip = dip && dip->start == 1.5 && dip->end == 2.5;
    const TransitionEdges concealed = transitionEdges(t, a);
    r.conceal = concealed.conceal && concealed.conceal->end == 2.0;
    return r;
}

std::string transitionsLine(const TransitionsResult& r) {
    return "TRANSITIONS " + verdict(r.passes()) + " head=" + of(r.head) + " plan=" + of(r.plan) + " dip=" + of(r.dip) +
           " conceal=" + of(r.conceal);
}

void runTransitionsGroup(SelfTestRun& run) {
    const TransitionsResult result = measureTransitions();
    run.report(transitionsLine(result), result.passes());
}

}  // namespace lumivane
