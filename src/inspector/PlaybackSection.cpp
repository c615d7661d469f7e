/*
 * Shows the plan's clips in a volume row, a speed row and a speed ramp graph, and turns their
 * gestures into edits of the model. refresh() stores the ids and the first retimable clip that the
 * later callbacks work from. Speed and ramp drags follow a fixed order: begin() with the current
 * clips, then for each step clipsFor(), the edit and stepped(), and finally end(). That state
 * lives in the panel's InspectorDrags, while the model's live edit is ended or cancelled
 * separately.
 */
#include "inspector/PlaybackSection.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "editor/EditorModel.h"
#include "inspector/InspectorDrags.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/ParamRow.h"
#include "inspector/RampButton.h"
#include "inspector/RetiredWidget.h"
#include "model/Retime.h"
#include "model/TimeText.h"

namespace lumivane {

namespace {

// The ramp the ramp button adds to a clip playing at `speed`, in the stored mode.
RampSetting newRamp(SpeedRampGraph::Mode mode, double speed) {
    // A clip within 0.001 of normal speed gets 0.5 as its base, since a ramp between 1 and 1 would
    // change nothing. A clip at 2 keeps 2.
    const double base = std::abs(speed - 1) <= 0.001 ? 0.5 : speed;
    if (mode == SpeedRampGraph::Mode::rampIn) return {base, 0.3, 0.6, 1, 1, 1, base};
    return {base, 0.3, 0.4, 0.6, 0.7, 1, 1};
}

bool present(const Project& project, const std::optional<Uuid>& id) { return id && clip(project, *id); }

}  // namespace

PlaybackSection::PlaybackSection(EditorModel& model, InspectorDrags& drags, QWidget* parent)
    : QWidget(parent), model_(model), drags_(drags) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionRowSpacing);

    volume_ = new ParamRow(RowIcon::named("speaker.wave.2"), "Volume", this);
    volume_->setRange(-60, 12);
    volume_->setFormat([](double dB) { return QString::fromStdString(formatGain(dB)); });
    // The start needs no work: each step sets an absolute gain, so no earlier clips have to be
    // kept.
    volume_->onEditing = [this](bool editing) {
        if (!editing) model_.endLiveEdit();
    };
    volume_->onChange = [this](double dB) { volumeChanged(dB); };
    volume_->onCancel = [this] { model_.cancelLiveEdit(); };

    speed_ = new ParamRow(RowIcon::named("clock.arrow.circlepath"), "Speed", this);
    // In percent, so the factors sent to the model run from 0.1 to 50. The lower bound above zero
    // is what the logarithmic slider needs.
    speed_->setRange(10, 5000);
    speed_->setLogarithmic(true);
    speed_->setFormat([](double percent) { return QString::number(static_cast<long long>(std::round(percent))) + "%"; });
    speed_->onEditing = [this](bool editing) { speedEditing(editing); };
    speed_->onChange = [this](double percent) { speedChanged(percent); };
    speed_->onCancel = [this] { model_.cancelLiveEdit(); };
    rampButton_ = new RampButton(false, std::nullopt, [this] { toggleRamp(); });
    speed_->setInside(rampButton_);

    column->addWidget(volume_);
    column->addWidget(speed_);
}

PlaybackSection::~PlaybackSection() = default;

void PlaybackSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    const Project& project = model_.project();
    // Copied because the rows' callbacks run later, without a plan at hand.
    selected_ = plan.selectedIDs;
    audio_.clear();
    for (const Clip& c : plan.audioClips) audio_.insert(c.id);
    firstRetimable_ = plan.retimableClips.empty() ? std::nullopt : std::optional<Clip>(plan.retimableClips.front());

    // A gesture whose clip went away (deleted by another hand) is over.
    if (drags_.speedOrigin.active() && !present(project, speedSubject_)) drags_.speedOrigin.drop();
    if (drags_.rampOrigin.active() && !present(project, rampSubject_)) drags_.rampOrigin.drop();

    volume_->setVisible(!plan.audioClips.empty());
    // With several audio clips the row shows the first one's gain, though a change goes to all
    // that are unlocked.
    if (!plan.audioClips.empty()) volume_->setValue(plan.audioClips.front().gainDB);
    speed_->setVisible(firstRetimable_.has_value());
    if (firstRetimable_) {
        speed_->setValue(100 * firstRetimable_->speed);
        rampButton_->setOn(plan.ramped);
    }
    // A ramp drag keeps the graph even when its ramp has collapsed, so the widget being dragged is
    // not taken away; rampEditing() removes it at the end.
    const bool showRamp = firstRetimable_ && (plan.ramped || drags_.rampOrigin.underway());
    showGraph(showRamp ? firstRetimable_ : std::nullopt);

    frame.setMarked(plan.playbackMarked());
    if (plan.playbackMarked())
        frame.setAction(InspectorSection::Action{"Reset", [this] { model_.resetSpeedAndVolume(audio_); }});
    else
        frame.setAction(std::nullopt);
}

void PlaybackSection::showGraph(const std::optional<Clip>& clip) {
    // Out of graph_ before it goes: a drag ending on the way may come back here. The editor fades in
    // as it appears and out as it goes; another clip's editor just takes its place.
    const bool swapping = graph_ && clip && graph_->clip().id != clip->id;
    if (graph_ && !clip) retireWidgetFading(std::exchange(graph_, nullptr));
    if (swapping) retireWidget(std::exchange(graph_, nullptr));
    if (!clip) return;
    if (graph_) {
        graph_->setClip(*clip);
        return;
    }
    // An editor still fading out makes way at once for the new one.
    for (FadingPicture* going : findChildren<FadingPicture*>(Qt::FindDirectChildrenOnly)) retireWidget(going);
    graph_ = new SpeedRampGraph(*clip, model_.preferences(), this);
    graph_->onEditing = [this](bool editing) { rampEditing(editing); };
    graph_->onChange = [this](const SpeedRampGraph::Shape& shape, std::optional<double> fraction) {
        rampChanged(shape, fraction);
    };
    graph_->onSet = [this](const SpeedRampGraph::Shape& shape) { rampSet(shape); };
    graph_->onCancel = [this] { model_.cancelLiveEdit(); };
    layout()->addWidget(graph_);
    graph_->show();
    // Only a graph that appears where none was fades in; a swap is immediate.
    if (!swapping) fadeInWidget(graph_);
}

// Linked clips are added before the lock filter, so a locked partner is left out too.
UuidSet PlaybackSection::speedTargets(const Project& project) const {
    return unlockedClips(project, withLinked(project, selected_));
}

void PlaybackSection::volumeChanged(double dB) {
    // The slider's values arrive unrounded; the stored gain keeps one decimal, so -6.04 becomes
    // -6.
    const double gain = std::round(dB * 10) / 10;
    // refresh() clears and refills audio_, so a local copy keeps the ids steady if it runs during
    // the edit.
    const UuidSet audio = audio_;
    model_.liveEdit(false, [&](Project& p) {
        const UuidSet ids = unlockedClips(p, audio);
        p.clips.editWhere([&](const Clip& c) { return ids.count(c.id) != 0; }, [&](Clip& c) { c.gainDB = gain; });
    });
}

void PlaybackSection::speedEditing(bool editing) {
    if (editing) {
        drags_.speedOrigin.begin(model_.project().clips);
        // Remembered so that refresh() can drop the gesture once this clip is gone from the
        // project.
        speedSubject_ = firstRetimable_ ? std::optional<Uuid>(firstRetimable_->id) : std::nullopt;
        return;
    }
    // The gesture's state is cleared before the live edit ends, so a refresh set off by that sees
    // no drag running.
    drags_.speedOrigin.end();
    speedSubject_.reset();
    model_.endLiveEdit();
}

void PlaybackSection::speedChanged(double percent) {
    const double factor = percent / 100;
    // Outside a gesture the speed is set directly. Typed values and arrow steps do not come this
    // way, since ParamRow wraps them in a gesture.
    if (!drags_.speedOrigin.underway()) {
        model_.setSpeed(factor);
        return;
    }
    // Underway but no longer active means the drag was dropped: the remaining movements are
    // ignored until it ends.
    if (!drags_.speedOrigin.active()) return;
    const bool sticky = model_.sticky();
    model_.liveEdit(false, [&](Project& p) {
        // Each step takes its clips from the drag's origin before setting the speed, so the steps
        // do not build on one another.
        p.clips = drags_.speedOrigin.clipsFor(p.clips);
        setSpeedClamped(p, speedTargets(p), sticky, factor);
    });
    drags_.speedOrigin.stepped(model_.project().clips);
}

void PlaybackSection::toggleRamp() {
    if (!firstRetimable_) return;
    const UuidSet ids = speedTargets(model_.project());
    if (ids.empty()) return;
    // The first retimable clip decides for the whole selection: if it has a ramp, all targets lose
    // theirs, otherwise all get the same new one.
    if (firstRetimable_->ramp) {
        model_.commitRemoveRamp(ids, model_.sticky());
        return;
    }
    const auto mode = SpeedRampGraph::storedMode(model_.preferences());
    model_.commitSetRamp(ids, model_.sticky(), newRamp(mode, firstRetimable_->speed));
}

void PlaybackSection::rampEditing(bool editing) {
    if (editing) {
        model_.setShowPlayheadTime(true);
        drags_.rampOrigin.begin(model_.project().clips);
        rampSubject_ = graph_ ? std::optional<Uuid>(graph_->clip().id) : std::nullopt;
        return;
    }
    model_.setShowPlayheadTime(false);
    drags_.rampOrigin.end();
    rampSubject_.reset();
    model_.endLiveEdit();
    // The playhead returns only after the edit has ended, and only if the drag moved it. The
    // stored position is cleared before seeking, so it is used once.
    if (const auto back = drags_.rampPlayhead) {
        drags_.rampPlayhead.reset();
        model_.seek(*back);
    }
    // The editor may have stayed only for the drag (its ramp collapsed on the way).
    if (firstRetimable_ && !firstRetimable_->ramp) showGraph(std::nullopt);
}

void PlaybackSection::rampChanged(const SpeedRampGraph::Shape& shape, std::optional<double> fraction) {
    if (!drags_.rampOrigin.active()) return;
    // The clip can vanish between two movements, before a refresh has noticed.
    if (!present(model_.project(), rampSubject_)) {
        drags_.rampOrigin.drop();
        return;
    }
    const bool sticky = model_.sticky();
    model_.liveEdit(false, [&](Project& p) {
        p.clips = drags_.rampOrigin.clipsFor(p.clips);
        setRamp(p, speedTargets(p), sticky, shape);
    });
    drags_.rampOrigin.stepped(model_.project().clips);
    if (!fraction || model_.isPlaying()) return;
    // Looked up after the edit, because the step has just replaced the project's clips.
    const Clip* c = clip(model_.project(), *rampSubject_);
    if (!c) return;
    // Saved at the first scrub only; later steps would otherwise store a position the drag itself
    // had set.
    if (!drags_.rampPlayhead) drags_.rampPlayhead = model_.playhead;
    // The fraction counts along the source: with a source start of 10 and a span of 4, 0.25 gives
    // 11. timelineSpan() then turns the stretch from 10 to 11 into timeline time under the new
    // ramp, which is added to the clip's start.
    const double t = c->sourceStart + std::clamp(*fraction, 0.0, 1.0) * c->sourceSpan();
    model_.scrub(c->start + c->timelineSpan(c->sourceStart, t));
}

// A shape set in one go is committed directly, without a live edit or the drag's origin.
void PlaybackSection::rampSet(const SpeedRampGraph::Shape& shape) {
    const UuidSet ids = speedTargets(model_.project());
    if (!ids.empty()) model_.commitSetRamp(ids, model_.sticky(), shape);
}

}  // namespace lumivane
