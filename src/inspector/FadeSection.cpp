/*
 * Connects two slider rows and their shape buttons to the fades of the selected clips. `refresh`
 * stores the ids of those clips and shows the first one's values; edits then go through the model
 * to every clip in `ids_`. Slider steps are live edits that end or are cancelled with the drag,
 * while a shape is committed at once.
 */
#include "inspector/FadeSection.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "editor/EditorModel.h"
#include "inspector/CurveMenu.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/ParamRow.h"

namespace lumivane {

FadeSection::FadeSection(EditorModel& model, bool sound, QWidget* parent)
    : QWidget(parent), model_(model), sound_(sound) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionRowSpacing);
    const auto seconds = [](double value) { return QString::asprintf("%.2fs", value); };
    // Builds one row and hands back its shape button through `curve`. The button starts as linear
    // and off, and `refresh` gives it the real state.
    const auto makeRow = [&](bool fadeIn, CurveMenu*& curve) {
        auto* row = new ParamRow(fadeIn ? RowIcon::fadeIn() : RowIcon::fadeOut(), fadeIn ? "Fade In" : "Fade Out", this);
        row->setRange(0, 10);
        row->setFormat(seconds);
        row->onEditing = [this](bool editing) {
            if (!editing) model_.endLiveEdit();
        };
        row->onChange = [this, fadeIn](double value) { fadeChanged(fadeIn, value); };
        row->onCancel = [this] { model_.cancelLiveEdit(); };
        curve = new CurveMenu(FadeCurve::linear, fadeIn, false, [this, fadeIn](FadeCurve shape) {
            if (fadeIn) model_.commitFadeInCurve(ids_, shape);
            else model_.commitFadeOutCurve(ids_, shape);
        });
        curve->setToolTip(CurveMenu::name(FadeCurve::linear));
        row->setTrailing(curve);
        column->addWidget(row);
        return row;
    };
    in_ = makeRow(true, inCurve_);
    out_ = makeRow(false, outCurve_);
}

double FadeSection::frameLength(double seconds, double fps, double room) {
    // Without the fallback a rate of 0 would divide zero by zero.
    const double rate = fps > 0 && std::isfinite(fps) ? fps : 30;
    // At 30 fps, 1.234 s is 37.02 frames, so it becomes 37 / 30, about 1.233 s. The outer max
    // comes last so that a negative `room` gives 0 rather than a negative fade.
    return std::max(0.0, std::min(room, std::round(seconds * rate) / rate));
}

double FadeSection::fadeLimit(double clipLength) { return std::clamp(clipLength, 0.1, 10.0); }

void FadeSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    const std::vector<Clip>& clips = sound_ ? plan.audioClips : plan.visualClips;
    // Cleared before the early return, so that an empty selection leaves no old ids for a later
    // edit to reach.
    ids_.clear();
    for (const Clip& c : clips) ids_.insert(c.id);
    if (clips.empty()) return;
    const Clip& first = clips.front();
    const double limit = fadeLimit(first.duration);
    in_->setRange(0, limit);
    out_->setRange(0, limit);
    in_->setValue(first.fadeIn);
    out_->setValue(first.fadeOut);
    inCurve_->set(first.fadeInCurve.value_or(FadeCurve::linear), first.fadeIn > 0);
    outCurve_->set(first.fadeOutCurve.value_or(FadeCurve::linear), first.fadeOut > 0);
    frame.setMarked(first.fadeIn > 0 || first.fadeOut > 0);
    frame.setAction(std::nullopt);
}

void FadeSection::fadeChanged(bool fadeIn, double seconds) {
    const UuidSet ids = ids_;
    model_.liveEdit(false, [&](Project& p) {
        const double fps = p.fps;
        // The room is worked out for each clip, as the slider's range fits only the first one:
        // asked for 4 s, a 5 s clip with a 2 s fade-out gets a fade-in of 3 s.
        p.clips.editWhere([&](const Clip& c) { return ids.count(c.id) != 0; }, [&](Clip& c) {
            if (fadeIn) c.fadeIn = frameLength(seconds, fps, c.duration - c.fadeOut);
            else c.fadeOut = frameLength(seconds, fps, c.duration - c.fadeIn);
        });
    });
}

}  // namespace lumivane
