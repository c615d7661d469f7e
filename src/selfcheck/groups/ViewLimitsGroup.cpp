/*
 * Drives a timeline view to its zoom, scroll and row-height extremes and checks after each step
 * that it is still within its limits. One flag runs through the whole measurement: a failed check
 * clears it, nothing sets it again, and the later checks still run so that one pass can log
 * several failures. The thumb-drag cases are plain arithmetic on a function passed in and don't
 * touch the editor. The steps build on each other, as each starts from the view the previous one
 * left.
 */
#include "selfcheck/groups/ViewLimitsGroup.h"

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "editor/TimelineViewState.h"
#include "model/ProjectQueries.h"
#include "selfcheck/ReportText.h"
#include "selfcheck/kit/SelfTestEditor.h"
#include "timeline/BarDrag.h"

namespace lumivane {

namespace {

using ReportText::of;

// The longest thumb equals the bar, so a thumb may fill it completely.
constexpr double barLength = 400, shortestThumb = 20, longestThumb = 400;

// Strict, and false when either value is NaN, so a broken computation fails the check.
bool near(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

struct ViewState {
    double pps, scrollX, scrollY, rowHeight;
    friend bool operator==(const ViewState&, const ViewState&) = default;
};

ViewState viewState(EditorModel& editor) {
    const TimelineViewState& v = editor.view();
    // The order must match the fields of ViewState, which the structured bindings below also take
    // apart by position.
    return {v.pps(), v.scrollX(), v.scrollY(), v.rowHeight()};
}

// Whether the state the view is in now keeps every limit; the conditions in order, the first false one
// ending the test.
bool withinLimits(EditorModel& editor) {
    const ViewState before = viewState(editor);
    // Called without arguments it should only reapply the limits. A view already within them must
    // come out exactly the same, hence the comparison without tolerance.
    editor.setViewport();
    if (!(viewState(editor) == before)) return false;
    const double width = editor.view().viewWidth();
    // The most seconds the view may show or reach: a 20 s project gives 1.3 × 20 + 10 = 36, a 10 s
    // one gives 23 and is raised to 30.
    const double span = std::max(30.0, 1.3 * duration(editor.project()) + 10);
    const double content = editor.timelineContentHeight();
    const double canvas = editor.timelineCanvasHeight();
    const double visible = editor.maxScrollY().second;
    const auto [pps, x, y, row] = before;
    // width / pps is the visible time and x / pps the time scrolled past. With a width of 1500 and
    // a span of 36 s, pps may not fall below about 41.67. The 0.001 absorbs rounding.
    return width / pps <= span + 0.001 && x >= 0 && width / pps + x / pps <= span + 0.001 &&
           y >= content - canvas / 2 - 0.001 && y <= content + canvas / 2 - visible + 0.001 &&
           content + canvas / 2 - visible + 0.001 >= content - canvas / 2 && visible / canvas > 0 &&
           visible / canvas <= 1 && row >= 30 && row <= 110;
}

}  // namespace

// Part 0 is the start grip and part 2 the end grip. The mirror of 1 makes the opposite end move by
// the same amount the other way. The return value is the running flag, so it is false after an
// earlier failure even when this case passes.
bool checkGripDrag(int part, const std::string& name, bool& flag, double start, double end, double delta,
                   double wantStart, double wantEnd, const SelfTestLineSink& log, const GripFunction& drag) {
    const auto [newStart, newEnd] = drag(part, start, end, delta, barLength, shortestThumb, longestThumb, 1);
    const bool passed = near(newStart, wantStart, 0.01) && near(newEnd, wantEnd, 0.01);
    if (!passed) log("GRIP FAIL " + name + ": " + of(newStart) + " " + of(newEnd));
    flag = flag && passed;
    return flag;
}

void checkGrips(bool& flag, const SelfTestLineSink& log, const GripFunction& drag) {
    struct Case {
        const char* name;
        int part;
        double start, end, delta, wantStart, wantEnd;
    };
    // In the first case the end moves from 200 to 230 and the start mirrors it from 100 to 70. An
    // end that would leave the bar stops at 0 or 400. In the last case the thumb shrinks around
    // its middle, 150, to the shortest length of 20, giving 140 to 160.
    static const Case cases[] = {
        {"end grip, both free", 2, 100, 200, 30, 70, 230},
        {"start grip, both free", 0, 100, 200, -30, 70, 230},
        {"end grip, start at end of bar", 2, 0, 200, 30, 0, 230},
        {"start grip, end at end of bar", 0, 150, 400, -30, 120, 400},
        {"start grip already at end, pulled out", 0, 0, 200, -30, 0, 200},
        {"end grip already at end, pulled out", 2, 150, 400, 30, 150, 400},
        {"start grip at end, pushed in", 0, 0, 200, 30, 30, 170},
        {"end grip past the bar", 2, 100, 200, 500, 0, 400},
        {"end grip squeezed to minimum", 2, 100, 200, -500, 140, 160},
    };
    for (const Case& c : cases)
        checkGripDrag(c.part, c.name, flag, c.start, c.end, c.delta, c.wantStart, c.wantEnd, log, drag);

    // With mirror 0 only the dragged end moves; with mirror 1/3 the point 125, a quarter into the thumb
    // 100...200, stays a quarter in.
    const auto held = drag(2, 0, 200, -60, barLength, shortestThumb, longestThumb, 0);
    // The end moves by -30 and the start by a third of that the other way, giving 110 to 170. The
    // point 125 is then 15 into a length of 60, still a quarter.
    const auto anchored = drag(2, 100, 200, -30, barLength, shortestThumb, longestThumb, 1.0 / 3);
    const double quarter = (125 - anchored.first) / (anchored.second - anchored.first);
    const bool kept = held.first == 0 && near(held.second, 140, 0.01) && near(anchored.first, 110, 0.01) &&
                      near(anchored.second, 170, 0.01) && near(quarter, 0.25, 0.001);
    if (!kept) {
        log("GRIP FAIL playhead anchor");
        flag = false;
    }
}

// Like checkGripDrag, returns the running flag when this check passes, not the result of this
// check alone.
bool checkViewLimits(const std::string& name, EditorModel& editor, bool& flag, const SelfTestLineSink& log) {
    if (withinLimits(editor)) return flag;
    // Read after withinLimits has reapplied the limits, so these are the values the view holds
    // now.
    const auto [pps, x, y, row] = viewState(editor);
    log("VIEW FAIL " + name + " pps=" + of(pps) + " x=" + of(x) + " y=" + of(y) + " row=" + of(row));
    flag = false;
    return false;
}

bool measureViewLimits(const Project& project, const SelfTestLineSink& log, const GripFunction& drag) {
    const auto editor = makeSelfTestEditor();
    EditorModel& e = *editor;
    TimelineViewState& view = e.view();
    e.load(project, std::nullopt, false);
    // The view's size comes before the first setViewport, because the limits depend on it.
    view.setViewWidth(1500);
    view.setViewHeight(360);
    e.setViewport();
    bool flag = true;
    checkViewLimits("initial", e, flag, log);

    checkGrips(flag, log, drag);

    e.setViewport(0.0001);
    checkViewLimits("zoom out past limit", e, flag, log);
    const double lowest = view.pps();
    // Zooming out again from the limit must give exactly the same scale; a limit that crept with
    // each call would show here.
    e.setViewport(0.0001);
    if (view.pps() != lowest) flag = false;

    e.setViewport(1e9, 1e9);
    checkViewLimits("zoom in past limit", e, flag, log);
    // The arguments are scale, horizontal scroll, vertical scroll and row height; an empty one is
    // not being set.
    e.setViewport(std::nullopt, -500.0, -500.0);
    checkViewLimits("scroll before start", e, flag, log);
    e.setViewport(std::nullopt, std::nullopt, 1e9, 9999.0);
    checkViewLimits("tallest rows, scrolled to end", e, flag, log);
    e.setViewport(std::nullopt, std::nullopt, std::nullopt, 1.0);
    checkViewLimits("shortest rows", e, flag, log);
    // With the shortest rows everything must fit, and a view that fits has to sit centred.
    if (!(e.verticalVisibleFraction() == 1 && near(view.scrollY(), e.centredScrollY(), 0.001))) flag = false;

    // Extra tracks make the content taller, so centring is also tried with more rows than the
    // project came with.
    for (int i = 0; i < 3; ++i) e.addTrackOfKind(TrackKind::video);
    // Both ends of the allowed row height and one value between them.
    for (const double h : {30.0, 62.0, 110.0}) {
        e.setViewport(std::nullopt, std::nullopt, std::nullopt, h);
        // A call of its own after the row height is set, since the scroll limits it reads depend
        // on that height. Halfway between them the bounds in withinLimits give content - visible /
        // 2, which is why the distance checked below is half the visible height.
        e.setViewport(std::nullopt, std::nullopt, (e.minScrollY() + e.maxScrollY().first) / 2);
        const double visible = e.maxScrollY().second;
        if (!(near(view.scrollY(), e.centredScrollY(), 0.001) &&
              near(e.timelineContentHeight() - view.scrollY(), visible / 2, 0.001))) {
            log("VIEW FAIL centre at row " + of(h));
            flag = false;
        }
        checkViewLimits("centred at row " + of(h), e, flag, log);
    }

    e.seek(2.0);
    // Zooms in and out by turns, ending with factors strong enough to press against the limits.
    for (const double z : {0.5, 3.0, 0.2, 7.0, 0.01, 40.0}) {
        // The playhead's distance from the left edge of the view: at 2 s, 50 pixels a second and a
        // scroll of 30 it is 70.
        const double before = e.playhead * view.pps() - view.scrollX();
        e.zoomBy(z);
        const double after = e.playhead * view.pps() - view.scrollX();
        // Kept on screen, or the view was pinned at an end, or the playhead was off screen.
        const bool kept = near(after, before, 0.5) || view.scrollX() == 0 || near(view.scrollX(), e.maxScrollX(), 0.5) ||
                          before < 0 || before > view.viewWidth();
        if (!kept) {
            log("VIEW FAIL playhead moved " + of(before) + " -> " + of(after));
            flag = false;
        }
        checkViewLimits("zoom x" + of(z), e, flag, log);
    }
    return flag;
}

std::string viewLimitsLine(bool passed) { return std::string("VIEW LIMITS ") + (passed ? "OK" : "FAIL"); }

void runViewLimitsGroup(SelfTestRun& run) {
    // The sink holds the run by reference, which is enough because it is used only during this
    // call.
    const bool passed = measureViewLimits(run.project, [&run](std::string_view line) { run.log(line); }, gripDrag);
    run.log(viewLimitsLine(passed));
    run.record(passed);
}

}  // namespace lumivane
