/*
 * Shows the first clip's transform in the rows and writes row changes to the whole target set.
 * refresh() caches the targets, the shown transform and the frame size, and the row callbacks
 * convert their input with those cached values. Row and graph drags make live edits that end in
 * endLiveEdit() or cancelLiveEdit(), while the graph's onSet and Reset commit at once. The zoom
 * button and graph exist only for a single clip, the graph only while that clip has a zoom move.
 */
#include "inspector/TransformSection.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>

#include "editor/EditorModel.h"
#include "inspector/InspectorDrags.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/ParamRow.h"
#include "inspector/RampButton.h"
#include "inspector/ZoomGraph.h"
#include "inspector/RetiredWidget.h"
#include "platform/prefs/Preferences.h"

namespace lumivane {

namespace {

// Exact comparison works for a scale set by the row: 100 % becomes round(1000) / 1000, which is
// exactly 1.
bool isIdentity(const ClipTransform& t) { return t.scale == 1 && t.x == 0 && t.y == 0 && !t.zoom; }

// The offsets kept within the half overhang of an enlarged scale.
void limitOffsets(ClipTransform& t) {
    // At scale 1.5 the overhang is 0.25 of the frame on each side, so an offset of 0.4 becomes
    // 0.25. A scale that is not enlarged keeps its offsets as they are.
    if (!t.isEnlarged()) return;
    const double h = (t.scale - 1) / 2;
    t.x = std::clamp(t.x, -h, h);
    t.y = std::clamp(t.y, -h, h);
}

double tenths(double v) { return std::round(v * 10) / 10; }

}  // namespace

void applyTransformChange(Project& project, const UuidSet& targets, const std::function<void(ClipTransform&)>& change) {
    project.clips.editWhere([&](const Clip& c) { return targets.count(c.id) != 0; }, [&](Clip& c) {
        ClipTransform t = c.transform.value_or(ClipTransform{});
        change(t);
        if (isIdentity(t)) c.transform.reset();
        else c.transform = t;
    });
}

QString tenthsText(double value) {
    // Rounding comes before the whole-number test, so 149.96 prints as "150" and not "150.0".
    const double r = tenths(value);
    if (r == std::floor(r)) return QString::number(static_cast<long long>(r));
    return QString::asprintf("%.1f", r);
}

TransformSection::TransformSection(EditorModel& model, InspectorDrags& drags, QWidget* parent)
    : QWidget(parent), model_(model), drags_(drags) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    scale_ = new ParamRow(RowIcon::named("arrow.up.left.and.arrow.down.right"), "Scale", this);
    scale_->setRange(5, 1000);
    scale_->setLogarithmic(true);
    scale_->setStep(1);
    scale_->setFormat([](double percent) { return tenthsText(percent) + "%"; });
    scale_->onEditing = [this](bool editing) { rowEditing(editing, true); };
    scale_->onChange = [this](double percent) { scaleChanged(percent); };
    scale_->onCancel = [this] { model_.cancelLiveEdit(); };

    x_ = new ParamRow(RowIcon::named("arrow.left.and.right"), "X", this);
    y_ = new ParamRow(RowIcon::named("arrow.up.and.down"), "Y", this);
    for (ParamRow* row : {x_, y_}) {
        const bool horizontal = row == x_;
        row->setStep(1);
        row->setFormat(tenthsText);
        // enlarged_ is read when the gesture starts, so the callback follows the latest refresh.
        row->onEditing = [this](bool editing) { rowEditing(editing, enlarged_); };
        row->onChange = [this, horizontal](double pixels) { offsetChanged(horizontal, pixels); };
        row->onCancel = [this] { model_.cancelLiveEdit(); };
    }
    column->addWidget(scale_);
    column->addWidget(x_);
    column->addWidget(y_);
}

TransformSection::~TransformSection() = default;

void TransformSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    const Project& project = model_.project();
    targets_.clear();
    for (const Clip& c : plan.transformClips) targets_.insert(c.id);
    // The plan must hold at least one transform clip, since front() on an empty list is undefined.
    const Clip& first = plan.transformClips.front();
    single_ = plan.transformClips.size() == 1 ? std::optional<Uuid>(first.id) : std::nullopt;
    shown_ = first.transform.value_or(ClipTransform{});
    enlarged_ = shown_.isEnlarged();
    width_ = static_cast<double>(project.width);
    height_ = static_cast<double>(project.height);

    scale_->setValue(100 * shown_.scale);
    // The button is made once and kept while one clip is selected. Its callback reads single_ at
    // the press, so it acts on the current clip even after the selection moves to another.
    if (single_ && !zoomButton_) {
        zoomButton_ = new RampButton(false, std::nullopt, [this] {
            if (single_) model_.toggleZoom(*single_);
        });
        scale_->setInside(zoomButton_);
    } else if (!single_ && zoomButton_) {
        scale_->setInside(nullptr);
        // Clearing the pointer keeps the block below from using a button the row has given up.
        zoomButton_ = nullptr;
    }
    if (zoomButton_) {
        const bool on = shown_.zoom.has_value();
        zoomButton_->setOn(on);
        zoomButton_->setHelp(on ? QStringLiteral("Remove the zoom")
                                : QStringLiteral("Zoom: move between the full frame and this scale over the clip"));
    }
    showGraph(single_ && shown_.zoom ? std::optional<Clip>(first) : std::nullopt, project);

    // h is the half overhang and u the offset at which a frame-sized picture, once scaled, has
    // just left the frame. At width 1920, scale 1.5 gives an X range of ±480 from h, and scale 0.5
    // gives ±1440 from u.
    const double h = (shown_.scale - 1) / 2;
    const double u = (shown_.scale + 1) / 2;
    const auto [ox, oy] = shown_.clampedOffset();
    if (enlarged_) {
        // The small minimum keeps the upper bound above the lower one even when the project's side
        // is 0.
        x_->setRange(-h * width_, std::max(0.001, h * width_));
        y_->setRange(-h * height_, std::max(0.001, h * height_));
        // The sign is reversed for display, so a stored 0.1 shows as -192 at width 1920;
        // offsetChanged() reverses it again.
        x_->setValue(-ox * width_);
        y_->setValue(-oy * height_);
    } else {
        x_->setRange(-u * width_, u * width_);
        y_->setRange(-u * height_, u * height_);
        x_->setValue(shown_.x * width_);
        y_->setValue(shown_.y * height_);
    }

    const bool marked = !isIdentity(shown_);
    frame.setMarked(marked);
    if (marked)
        frame.setAction(InspectorSection::Action{"Reset", [this] {
                                                     model_.commitResetTransform(unlockedClips(model_.project(), targets_));
                                                 }});
    else
        frame.setAction(std::nullopt);
}

void TransformSection::showGraph(const std::optional<Clip>& clip, const Project& project) {
    // Out of graph_ before it goes: a drag ending on the way may come back here.
    if (graph_ && (!clip || graph_->clip().id != clip->id)) retireWidget(std::exchange(graph_, nullptr));
    if (!clip) return;
    // Both the transform and its zoom must be set here; refresh() passes a clip only when they
    // are.
    const ClipTransform& t = *clip->transform;
    if (graph_) {
        // The same clip keeps its graph widget, so a drag in it can go on across a refresh.
        graph_->setInputs(*clip, *t.zoom, t.scale, project.fps);
        return;
    }
    graph_ = new ZoomGraph(*clip, *t.zoom, t.scale, project.fps, this);
    graph_->onEditing = [this](bool editing) { zoomEditing(editing); };
    graph_->onChange = [this](const ZoomMove& move, double scale, std::optional<double> time) {
        zoomChanged(move, scale, time);
    };
    graph_->onSet = [this](const ZoomMove& move) { zoomSet(move); };
    graph_->onCancel = [this] { model_.cancelLiveEdit(); };
    // Index 1 places the graph between the Scale row and the X row.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, graph_);
    // A child added to a parent that is already visible stays hidden until it is shown.
    graph_->show();
}

void TransformSection::edit(const std::function<void(ClipTransform&)>& change) {
    // A copy, so a refresh that runs during the edit can rebuild targets_ without changing this
    // set.
    const UuidSet targets = targets_;
    model_.liveEdit(false, [&](Project& p) { applyTransformChange(p, unlockedClips(p, targets), change); });
}

void TransformSection::rowEditing(bool editing, bool revealsZoom) {
    if (editing) {
        if (revealsZoom && single_) model_.revealZoom(*single_);
        return;
    }
    model_.endLiveEdit();
}

void TransformSection::scaleChanged(double percent) {
    // Rounds to a tenth of a percent and turns it into a factor: 150.04 becomes 1500 / 1000 = 1.5.
    const double scale = std::clamp(std::round(percent * 10) / 1000, 0.05, 10.0);
    edit([scale](ClipTransform& t) {
        t.scale = scale;
        // Runs after the new scale is in place, because the limit depends on it: going from 2 to
        // 1.5 pulls an x of 0.5 in to 0.25.
        limitOffsets(t);
    });
}

void TransformSection::offsetChanged(bool horizontal, double pixels) {
    const double side = horizontal ? width_ : height_;
    double offset = tenths(pixels) / side;
    if (enlarged_) {
        const double h = (shown_.scale - 1) / 2;
        // At scale 1.5 and width 1920, 600 pixels is 0.3125, which is clamped to 0.25 and stored
        // as -0.25.
        offset = -std::clamp(offset, -h, h);
    }
    edit([horizontal, offset](ClipTransform& t) { (horizontal ? t.x : t.y) = offset; });
}

void TransformSection::zoomChanged(const ZoomMove& move, double scale, std::optional<double> time) {
    if (!single_) return;
    const Uuid id = *single_;
    model_.liveEdit(false, [&](Project& p) {
        applyTransformChange(p, unlockedClips(p, {id}), [&](ClipTransform& t) {
            t.zoom = move;
            t.scale = scale;
            limitOffsets(t);
        });
    });
    if (!time || model_.isPlaying()) return;
    // Looked up again after the edit, because the clip may be gone and its start is needed below.
    const Clip* c = clip(model_.project(), id);
    if (!c) return;
    model_.performRebuild();
    // Only the first move of a drag saves the playhead; a later one would save a point the drag
    // itself had scrubbed to.
    if (!drags_.zoomPlayhead) drags_.zoomPlayhead = model_.playhead;
    // The graph's time counts from the start of the clip, the playhead's from the start of the
    // project.
    model_.scrub(c->start + *time);
}

void TransformSection::zoomEditing(bool editing) {
    model_.setShowPlayheadTime(editing);
    if (editing) return;
    model_.endLiveEdit();
    if (const auto back = drags_.zoomPlayhead) {
        // Emptied before the seek, so the next drag saves its own starting point.
        drags_.zoomPlayhead.reset();
        model_.seek(*back);
    }
}

void TransformSection::zoomSet(const ZoomMove& move) {
    if (!single_) return;
    // The mode is stored before the lock check, so it is remembered even when the clip is locked
    // and stays unchanged.
    model_.preferences().set(std::string(ZoomMove::modePreference), std::string(rawValue(move.mode)));
    const UuidSet ids = unlockedClips(model_.project(), {*single_});
    model_.commit([&](Project& p) {
        // Requiring a transform keeps the dereference in the edit valid.
        p.clips.editWhere([&](const Clip& c) { return ids.count(c.id) && c.transform; },
                          [&](Clip& c) { c.transform->zoom = move; });
    });
}

}  // namespace lumivane
