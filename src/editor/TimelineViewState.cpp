/*
 * Stores the timeline's view values and announces each real change with the signal of that value.
 * All six setters go through one helper, which does no clamping, so limits must be applied before
 * the call.
 */
#include "editor/TimelineViewState.h"

namespace lumivane {

namespace {

template <class Signal>
void change(TimelineViewState* state, double& field, double value, Signal signal) {
    // On a fresh state setPps(80) is silent, while setPps(120) stores and emits once. The field is
    // written before the signal, so slots already read the new value.
    if (field == value) return;
    field = value;
    emit (state->*signal)();
}

}  // namespace

void TimelineViewState::setPps(double value) { change(this, pps_, value, &TimelineViewState::ppsChanged); }
void TimelineViewState::setScrollX(double value) { change(this, scrollX_, value, &TimelineViewState::scrollXChanged); }
void TimelineViewState::setScrollY(double value) { change(this, scrollY_, value, &TimelineViewState::scrollYChanged); }
void TimelineViewState::setRowHeight(double value) {
    change(this, rowHeight_, value, &TimelineViewState::rowHeightChanged);
}
void TimelineViewState::setViewWidth(double value) {
    change(this, viewWidth_, value, &TimelineViewState::viewWidthChanged);
}
void TimelineViewState::setViewHeight(double value) {
    change(this, viewHeight_, value, &TimelineViewState::viewHeightChanged);
}

}  // namespace lumivane
