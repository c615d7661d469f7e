/*
 * Shows one clip's colour in a field and writes each colour picked there back to that clip.
 * refresh stores the primary clip's id and pushes its colour into the field; the field's callback
 * later finds the clip by that id inside a live edit. Until a refresh has delivered a clip, the
 * callback does nothing.
 */
#include "inspector/SolidSection.h"

#include <QHBoxLayout>

#include "editor/EditorModel.h"
#include "inspector/ColorField.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/RowIconView.h"
#include "inspector/TextLabel.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

SolidSection::SolidSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new RowIconView(RowIcon::named("paintbrush"), this);
    icon->setFixedSize(18, 28);
    auto* label = new TextLabel("Fill", interfaceFont(11.5), [] { return Palette::textColor(); }, this);
    fill_ = new ColorField(RGBA{}, [this](RGBA color) {
        if (!clip_) return;
        const Uuid id = *clip_;
        model_.liveEdit(true, [&](Project& p) {
            p.clips.editWhere([&](const Clip& c) { return c.id == id; }, [&](Clip& c) { c.color = color; });
        });
    }, this);
    fill_->setMaximumWidth(120);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(fill_, 1, Qt::AlignVCenter);
}

void SolidSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    frame.setMarked(false);
    frame.setAction(std::nullopt);
    // The frame's mark and action are cleared before this return, so a plan without a primary clip
    // still resets them.
    if (!plan.primaryClip) return;
    clip_ = plan.primaryClip->id;
    fill_->setColor(plan.primaryClip->color);
}

}  // namespace lumivane
