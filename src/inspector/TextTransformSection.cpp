/*
 * Maps a title's stored position, a fraction of the frame with 0.5 at the centre, to two rows of
 * pixels and back. refresh() keeps the clip's id and the project's size, and the row callbacks
 * work from those values until the next refresh. A row change goes through positionChanged() as a
 * live edit, which the row's end or cancel callback closes, while Reset is a single commit.
 */
#include "inspector/TextTransformSection.h"

#include <QVBoxLayout>

#include <cmath>

#include "editor/EditorModel.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/ParamRow.h"

namespace lumivane {

namespace {

// Going through an integer also drops the sign of minus zero, so -0.4 shows as "0".
QString wholeText(double value) { return QString::number(static_cast<long long>(std::round(value))); }

}  // namespace

TextTransformSection::TextTransformSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    x_ = new ParamRow(RowIcon::named("arrow.left.and.right"), "X", this);
    y_ = new ParamRow(RowIcon::named("arrow.up.and.down"), "Y", this);
    for (ParamRow* row : {x_, y_}) {
        const bool horizontal = row == x_;
        row->setFormat(wholeText);
        row->onEditing = [this](bool editing) {
            if (!editing) model_.endLiveEdit();
        };
        row->onChange = [this, horizontal](double pixels) { positionChanged(horizontal, pixels); };
        row->onCancel = [this] { model_.cancelLiveEdit(); };
        column->addWidget(row);
    }
}

TextTransformSection::~TextTransformSection() = default;

void TextTransformSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    const Project& project = model_.project();
    // The plan must hold at least one visual clip, since front() on an empty list is undefined.
    const Clip& c = plan.visualClips.front();
    clip_ = c.id;
    width_ = static_cast<double>(project.width);
    height_ = static_cast<double>(project.height);
    x_->setRange(-width_ / 2, width_ / 2);
    y_->setRange(-height_ / 2, height_ / 2);
    // In a frame 1920 wide the range is -960 to 960, and a stored x of 0.75 shows as 480.
    x_->setValue((c.text.x - 0.5) * width_);
    y_->setValue((c.text.y - 0.5) * height_);

    // The tolerance absorbs floating-point error and is far below one pixel, which is about 0.0005
    // in a frame 1920 wide.
    const bool marked = std::abs(c.text.x - 0.5) >= 0.000001 || std::abs(c.text.y - 0.5) >= 0.000001;
    frame.setMarked(marked);
    if (marked)
        frame.setAction(InspectorSection::Action{"Reset", [this] {
                                                     if (!clip_) return;
                                                     // Locks are looked up when Reset is pressed, not
                                                     // when the action was made.
                                                     const UuidSet ids = unlockedClips(model_.project(), {*clip_});
                                                     model_.commit([&](Project& p) {
                                                         p.clips.editWhere([&](const Clip& k) { return ids.count(k.id) != 0; },
                                                                           [](Clip& k) { k.text.x = k.text.y = 0.5; });
                                                     });
                                                 }});
    else
        frame.setAction(std::nullopt);
}

void TextTransformSection::positionChanged(bool horizontal, double pixels) {
    if (!clip_) return;
    const double side = horizontal ? width_ : height_;
    // The inverse of refresh(): 480.3 pixels of 1920 rounds to 480 and gives 0.75.
    const double position = std::round(pixels) / side + 0.5;
    const Uuid id = *clip_;
    model_.liveEdit(false, [&](Project& p) {
        const UuidSet ids = unlockedClips(p, {id});
        p.clips.editWhere([&](const Clip& c) { return ids.count(c.id) != 0; },
                          [&](Clip& c) { (horizontal ? c.text.x : c.text.y) = position; });
    });
}

}  // namespace lumivane
