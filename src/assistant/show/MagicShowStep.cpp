// MagicShow: the per-frame step, the timeline marks, the viewer flashes and the normal end.
#include <QCoreApplication>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <string>

#include "assistant/MagicState.h"
#include "assistant/show/AgentPresence.h"
#include "assistant/show/MagicLock.h"
#include "assistant/show/MagicShow.h"
#include "editor/EditorModel.h"
#include "editor/SourcePreviewState.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

// Plays a running show frame by frame and brings it to its end. A timer calls the step, which
// rebuilds the project for the present time from the plan's base, hands it to the model as a live
// edit and then moves marks, cursors, cards and overlay. As each frame starts again from the base,
// late or dropped frames add up to no error. Once the end time is reached, the finish takes the
// drivers down, applies the edits in full and frees the stage; a done flag keeps both from acting
// afterwards.
constexpr int shownPeriodMs = 16;
constexpr int hiddenPeriodMs = 200;

bool isLookOrGrade(const MagicEdit& edit) {
    return edit.as<MagicEdit::Look>() || edit.as<MagicEdit::Grade>();
}

// The progress handed to MagicEdit::apply, which clamps and eases it; an edit of no length is done.
double progress(const MagicShow::Slot& slot, double t) {
    if (slot.end <= slot.start) return t >= slot.start ? 1.0 : 0.0;
    // Runs past 1 once the slot is over: a slot from 2 to 4 gives 1.5 at t = 5, so timelineMarks
    // cuts it itself.
    return (t - slot.start) / (slot.end - slot.start);
}

}  // namespace

// An unseen window slows the show down to five frames a second but does not pause it. step() asks
// again in each frame, so the full rate returns with the window.
int MagicShow::framePeriod(const QWidget* window) {
    if (!window || !window->isVisible() || window->isMinimized()) return hiddenPeriodMs;
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() ? shownPeriodMs : hiddenPeriodMs;
}

Project MagicShow::projectAt(double t) const {
    Project project = plan_.base;
    // Goes by start time, as an edit may work on what an earlier one made. Looks and grades are
    // left out here because they show on their card first.
    for (const int index : order) {
        const Slot& slot = showSlots[static_cast<std::size_t>(index)];
        if (t < slot.start || isLookOrGrade(slot.edit)) continue;
        slot.edit.apply(project, progress(slot, t));
    }
    for (const auto& [id, card] : cards) {
        // A landed card brings all its edits into the project at once and at full strength, on top
        // of the timeline edits.
        if (!card.landed(t)) continue;
        for (const int index : card.slotIndices) showSlots[static_cast<std::size_t>(index)].edit.apply(project, 1.0);
    }
    return project;
}

MagicMarks MagicShow::timelineMarks(double t) const {
    MagicMarks marks;
    for (const int index : order) {
        const Slot& slot = showSlots[static_cast<std::size_t>(index)];
        // Marks stay for 0.12 after the edit ends; `running` tells that afterglow from the work
        // itself.
        if (t < slot.start || t >= slot.end + 0.12) continue;
        const double p = std::min(1.0, progress(slot, t));
        const bool running = t < slot.end;
        const MagicEdit& edit = slot.edit;
        const auto trim = [&](const std::vector<Uuid>& ids, double to, UuidSet& edge) {
            marks.selected.insert(ids.begin(), ids.end());
            if (!running) return;
            edge.insert(ids.begin(), ids.end());
            // p is the plain share of time, not eased: a trim from 2 to 3 shows its snap line
            // after 2.7.
            if (p > 0.7 && !ids.empty()) marks.snaps.push_back({to, ids.front()});
        };
        if (const auto* e = edit.as<MagicEdit::Place>()) {
            // Placed clips count as selected only once they are dropped, so just for the
            // afterglow.
            if (!running)
                for (const Clip& clip : e->clips) marks.selected.insert(clip.id);
        } else if (const auto* e = edit.as<MagicEdit::TrimHead>()) {
            trim(e->ids, e->to, marks.left);
        } else if (const auto* e = edit.as<MagicEdit::TrimTail>()) {
            trim(e->ids, e->to, marks.right);
        } else if (const auto* e = edit.as<MagicEdit::Move>()) {
            marks.selected.insert(e->ids.begin(), e->ids.end());
            if (running && p > 0.6 && !e->ids.empty()) marks.snaps.push_back({e->to, e->ids.front()});
        } else if (const auto* e = edit.as<MagicEdit::Blade>()) {
            if (running)
                for (const Uuid& id : e->ids) marks.cuts.push_back({e->at, id});
        } else if (const auto* e = edit.as<MagicEdit::Remove>()) {
            marks.selected.insert(e->ids.begin(), e->ids.end());
        } else if (const auto* e = edit.as<MagicEdit::Change>()) {
            if (e->id) marks.selected.insert(*e->id);
        } else if (const auto* e = edit.as<MagicEdit::Type>()) {
            marks.selected.insert(e->id);
        } else if (const auto* e = edit.as<MagicEdit::TransitionIn>()) {
            marks.selected.insert(e->id);
        } else if (const auto* e = edit.as<MagicEdit::Gain>()) {
            marks.selected.insert(e->id);
            if (running) marks.gain.insert(e->id);
        } else if (const auto* e = edit.as<MagicEdit::FadeIn>()) {
            marks.selected.insert(e->id);
            if (running) marks.fadeIn.insert(e->id);
        } else if (const auto* e = edit.as<MagicEdit::FadeOut>()) {
            marks.selected.insert(e->id);
            if (running) marks.fadeOut.insert(e->id);
        }
    }
    return marks;
}

void MagicShow::flashViewer(double t) {
    if (t >= workEnd || t - lastFlash <= 0.3) return;
    std::vector<const Clip*> videos;
    for (const Clip& clip : model_.project().clips)
        if (clip.kind == ClipKind::video) videos.push_back(&clip);
    if (videos.empty()) return;
    // Start and then track give a fixed order, so the flashes walk along the timeline whatever
    // order the project stores its clips in.
    std::stable_sort(videos.begin(), videos.end(), [](const Clip* a, const Clip* b) {
        if (a->start != b->start) return a->start < b->start;
        return a->trackID.string() < b->trackID.string();
    });
    // The remainder keeps the index in range when the number of video clips has changed since the
    // last flash.
    flashIndex = (flashIndex + 1) % static_cast<int>(videos.size());
    const Clip& clip = *videos[static_cast<std::size_t>(flashIndex)];
    const MediaAsset* source = asset(model_.project(), clip.assetID);
    if (!source) return;
    // Set only after the asset was found: a clip without one is passed over and the next step
    // tries the next clip without the 0.3 wait.
    lastFlash = t;
    // A point 60% into the clip: a source start of 5 and a duration of 10 give 11.
    const double time = clip.sourceStart + 0.6 * clip.duration;
    // The frame may arrive after the show has gone, when this pointer reads null; done_ covers the
    // time between finish() and the deletion. The asset goes along as a copy because the next step
    // replaces the project it lives in.
    QPointer<MagicShow> self(this);
    model_.media().viewerFrame(source->id, time, true, [self, copy = *source, time](QImage image) {
        if (!self || self->done_) return;
        std::optional<QImage> picture;
        if (!image.isNull()) picture = std::move(image);
        self->model_.sourcePreview().setCurrent(SourcePreviewState::Current{copy, time, std::move(picture), std::nullopt});
    });
}

void MagicShow::step() {
    if (!started_ || done_) return;
    const double t = showTime();
    Project project = projectAt(t);
    model_.carryLibrary(project);  // media that arrive meanwhile stay
    // Moves the project out, so carryLibrary has to come before it.
    model_.liveEdit(false, [&project](Project& live) { live = std::move(project); });
    if (canvas_) canvas_->setMagicMarks(timelineMarks(t));
    if (!performer_) {
        const double length = duration(finalProject);
        if (t > workEnd && length > 0) {
            // After the work the timeline eases from startPPS to the scale that fits the whole
            // result: 1200 wide and 20 long gives 1120 / 20 = 56. The 0.05 taken off lets the zoom
            // settle just before the end, and the floor of 0.1 keeps the division sound.
            double span = showEnd - workEnd - 0.05;
            if (span < 0.1) span = 0.1;
            const double e = MagicEdit::eased((t - workEnd) / span);
            const double target = (model_.view().viewWidth() - 80) / length;
            model_.setViewport(startPPS + (target - startPPS) * e, 0.0);
        }
        flashViewer(t);
    }
    frameTime = t;
    // Taken before cursors and cards move; joined with the region after the move it also wipes the
    // old places, without repainting the whole overlay.
    const QRegion before = overlay_ ? paintedRegion() : QRegion();
    placeAgents(t);
    placeCards(t);
    if (overlay_) {
        if (window_ && overlay_->geometry() != window_->rect()) overlay_->setGeometry(window_->rect());
        overlay_->update(before + paintedRegion());
    }
    const double now = clock_.now();
    // The first frame has none before it to measure from.
    if (frames > 0) longestFrame = std::max(longestFrame, now - lastFrame);
    lastFrame = now;
    ++frames;
    if (timer_) {
        const int period = framePeriod(window_);
        // Setting the interval of a running QTimer begins its wait anew, so it is set only on a
        // change.
        if (timer_->interval() != period) timer_->setInterval(period);
    }
    // Comes last because finish() removes the overlay and the timer used above.
    if (t >= showEnd) finish();
}

// May run inside the timer's own timeout, by way of step() and finish(), so the objects are
// deleted later and not on the spot. Cleared pointers make a second call do nothing.
void MagicShow::stopDrivers() {
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
    if (timer_) {
        timer_->stop();
        timer_->deleteLater();
        timer_ = nullptr;
    }
    if (filter_) {
        filter_->retire();
        filter_ = nullptr;
    }
}

void MagicShow::startDriver() {
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(framePeriod(window_));
    connect(timer_, &QTimer::timeout, this, &MagicShow::step);
    timer_->start();
}

void MagicShow::finish() {
    if (done_) return;
    done_ = true;
    stopDrivers();
    // Worked out afresh with each edit at 1.0, cards included, so the result does not depend on
    // when the last frame fell.
    Project final = plan_.base;
    for (const int index : order) showSlots[static_cast<std::size_t>(index)].edit.apply(final, 1.0);
    model_.carryLibrary(final);
    model_.liveEdit(false, [&final](Project& live) { live = std::move(final); });
    model_.endLiveEdit();
    model_.sourcePreview().clear();
    if (canvas_) canvas_->setMagicMarks(MagicMarks{});

    if (performer_) {
        model_.rebuildSuspended = false;
        model_.scheduleRebuild();
        // Clears the slot only if this show still holds it, since playForAgent() can put another
        // in its place. It happens before done is called, so a callback that calls play() finds
        // the stage free.
        if (current() == this) setCurrent(nullptr);
        std::optional<QPointF> handOff;
        // Without any slot there is no hand-off point: the cursor is not parked and done gets an
        // empty value.
        if (!agents.empty() && !agents.front().slotIndices.empty())
            handOff = grabRelease(agents.front().slotIndices.back(), true).second;
        // The agent's cursor stays where it let go until its next call.
        if (handOff) AgentPresence::shared().park(window_, performer_->name, performer_->color, *handOff);
        if (performer_->done) performer_->done(handOff);
        deleteLater();
        return;
    }

    model_.zoomToFit();
    if (launchedWith("--magic")) {
        char line[160];
        std::snprintf(line, sizeof line, "MAGIC agents %d edits %d work %.2fs frames %d longest %.0fms\n",
                      static_cast<int>(agents.size()), static_cast<int>(showSlots.size()), workEnd, frames,
                      longestFrame * 1000);
        std::fputs(line, stderr);
    }
    model_.rebuildSuspended = false;
    model_.scheduleRebuild();
    model_.seek(0);
    if (current() == this) setCurrent(nullptr);
    MagicState& state = MagicState::shared();
    state.setBusy(false);
    // The stage text stays while the thinking overlay is up; an empty seam counts as no overlay.
    if (!(thinkingOverlayUp() && thinkingOverlayUp()())) state.setStage(std::nullopt);
    // onFinish is taken out first, so it cannot run twice. The model and not the show is the
    // timer's context, because the show is deleted long before the 350 ms are over; if the model
    // goes first, the call is dropped.
    if (auto then = std::exchange(onFinish, nullptr)) QTimer::singleShot(350, &model_, std::move(then));
    if (launchedWith("--magic-undo")) {
        // Counted before the undo, which changes the project the second count reads.
        const std::size_t built = model_.project().clips.size();
        model_.undo();
        const std::string line = "MAGIC UNDO built " + std::to_string(built) + " clips, after undo " +
                                 std::to_string(model_.project().clips.size()) + "\n";
        std::fputs(line.c_str(), stderr);
    }
    deleteLater();
}

}  // namespace lumivane
