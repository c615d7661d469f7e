// MagicShow: playing a plan, fitting the timeline to it, and stopping Magic work.
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "assistant/MagicState.h"
#include "assistant/show/MagicShow.h"
#include "assistant/show/MagicThinking.h"
#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "platform/prefs/Preferences.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelineLayout.h"

namespace lumivane {

namespace {

// Decides whether a plan is committed at once, refused or animated by a new show, and holds the
// process-wide slot that names the show on stage. Both entry points need a visible canvas of the
// given model before they animate; they register the new show in the slot first and start it
// second, so it is already current when it begins. Stopping bumps a run counter, reverts a show
// without a performer and passes the word to the agent runner and the thinking overlay. The slot
// is a QPointer, so a deleted show reads back as null.
QPointer<MagicShow>& currentSlot() {
    static QPointer<MagicShow> show;
    return show;
}

int& generation() {
    static int value = 0;
    return value;
}

}  // namespace

MagicShow* MagicShow::current() { return currentSlot().data(); }

void MagicShow::setCurrent(MagicShow* show) {
    currentSlot() = show;
    // What rests while a show plays (the Magic button) comes back when the stage frees.
    MagicState::shared().setShowing(show != nullptr);
}

int MagicShow::runGeneration() { return generation(); }

std::function<void()>& MagicShow::stopAgentRunner() {
    static std::function<void()> seam;
    return seam;
}

// Handed out by reference so the check can be replaced; finish() asks it before clearing the stage
// text.
std::function<bool()>& MagicShow::thinkingOverlayUp() {
    static std::function<bool()> seam = [] { return MagicThinking::current() != nullptr; };
    return seam;
}

bool MagicShow::showWorkEnabled(EditorModel& model) {
    return model.preferences().boolValue("magicShowWork").value_or(true);
}

// Null unless the shared canvas shows this very model and sits inside another widget; a canvas
// that is its own window() is turned down.
TimelineCanvas* MagicShow::canvasFor(EditorModel& model) {
    TimelineCanvas* canvas = TimelineCanvas::shared();
    if (!canvas || &canvas->model() != &model || canvas->window() == canvas) return nullptr;
    return canvas;
}

bool MagicShow::play(EditorModel& model, const MagicPlan& plan, std::function<void()> onFinish,
                     const QString& worker) {
    // With showing turned off the plan is applied in one go and onFinish runs before play()
    // returns. While a show is on stage this branch is skipped and the call is refused below, with
    // onFinish never called.
    if (!showWorkEnabled(model) && !plan.tasks.empty() && !current()) {
        model.commitMagicPlan(plan);
        model.zoomToFit();
        if (onFinish) onFinish();
        return true;
    }
    if (current() || plan.tasks.empty()) return false;
    TimelineCanvas* canvas = canvasFor(model);
    if (!canvas || !canvas->window()->isVisible()) return false;
    auto* show = new MagicShow(model, plan, canvas->window(), canvas, std::nullopt, std::nullopt);
    show->onFinish = std::move(onFinish);
    show->worker_ = worker;
    setCurrent(show);
    show->start();
    return true;
}

MagicShow* MagicShow::playForAgent(EditorModel& model, const std::vector<MagicEdit>& edits, Performer performer,
                                   HostClock clock) {
    // Both paths that start no show still call done, with the start point as the hand-off, so a
    // caller waiting for it can go on.
    if (edits.empty()) {
        if (performer.done) performer.done(performer.start);
        return nullptr;
    }
    TimelineCanvas* canvas = canvasFor(model);
    if (!canvas || !canvas->window()->isVisible()) {
        model.commitMagicEdits(edits);
        if (performer.done) performer.done(performer.start);
        return nullptr;
    }
    MagicPlan plan{model.project(), {}};
    // Each edit waits for the one before it, so the single cursor keeps the given order: three
    // edits get the waits {}, {0} and {1}.
    for (std::size_t k = 0; k < edits.size(); ++k)
        plan.tasks.push_back({edits[k], k == 0 ? std::vector<int>{} : std::vector<int>{static_cast<int>(k) - 1}, 0});
    auto* show = new MagicShow(model, plan, canvas->window(), canvas, std::nullopt, std::move(performer), std::move(clock));
    setCurrent(show);
    show->start();
    return show;
}

double MagicShow::framePlanOnTimeline(EditorModel& model, const MagicPlan& plan) {
    Project final = plan.base;
    double placedEnd = 0;
    for (const MagicTask& task : plan.tasks) {
        task.edit.apply(final, 1.0);
        if (const auto* place = task.edit.as<MagicEdit::Place>())
            for (const Clip& clip : place->clips) placedEnd = std::max(placedEnd, clip.start + clip.duration);
    }
    // Covers the longest state: the base, the result and each placed clip's end, which a later
    // task may trim away. The floor of 4 also keeps the division below from meeting zero.
    const double length = std::max({4.0, duration(plan.base), duration(final), placedEnd});
    const TimelineViewState& view = model.view();
    const double visible = std::max(view.viewHeight() - 26, 40.0);
    const double rows = std::max<double>(1, static_cast<double>(plan.base.videoTracks.size() + plan.base.audioTracks.size()));
    const double caption = TimelineLayout::captionLaneHeight(plan.base);
    // With 400 visible, no caption lane and 8 rows this gives 331 / 8 - 1 = 40.375; with 4 rows
    // the 81.75 is cut to 62.
    model.setViewport(std::nullopt, std::nullopt, std::nullopt, std::min((visible - 61 - caption - 8) / rows - 1, 62.0));
    model.setViewport((view.viewWidth() - 60) / length, 0.0);
    model.setViewport(std::nullopt, std::nullopt, model.timelineContentHeight() - visible / 2);
    return view.pps();
}

void MagicShow::stop() {
    // Raised before anything is told to stop, so code that reads runGeneration() during the calls
    // below already sees the new number.
    ++generation();
    if (MagicShow* show = current(); show && !show->performer()) show->revert();
    if (stopAgentRunner()) stopAgentRunner()();
    if (MagicThinking* overlay = MagicThinking::current()) overlay->leave();
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    state.setStatus(std::nullopt);
}

}  // namespace lumivane
