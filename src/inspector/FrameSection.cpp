/*
 * Offers preset frame sizes in a menu and free sizes in two fields, both ending in the same
 * commitFrameSize call on the model. A pick writes nothing back to the widgets here; refresh
 * copies the project's size into the label and the fields. This class does not compare a preset
 * with the current size, so picking the same one again still reaches the model.
 */
#include "inspector/FrameSection.h"

#include <QMenu>
#include <QVBoxLayout>

#include "editor/EditorModel.h"
#include "inspector/FrameSizeFields.h"
#include "inspector/MenuField.h"

namespace lumivane {

const FrameSection::Preset FrameSection::presets[7] = {
    {"4K  3840 \u00D7 2160", 3840, 2160},          {"1440p  2560 \u00D7 1440", 2560, 1440},
    {"1080p  1920 \u00D7 1080", 1920, 1080},       {"720p  1280 \u00D7 720", 1280, 720},
    {"Vertical  1080 \u00D7 1920", 1080, 1920},    {"Vertical 4K  2160 \u00D7 3840", 2160, 3840},
    {"Square  1080 \u00D7 1080", 1080, 1080},
};

FrameSection::FrameSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    menu_ = new MenuField(QString(), 28, std::nullopt, this);
    menu_->setToolTip("Frame size");
    for (const Preset& preset : presets) {
        const std::int64_t w = preset.width;
        const std::int64_t h = preset.height;
        menu_->itemsMenu()->addAction(QString::fromUtf8(preset.label), this,
                                      [this, w, h] { (void)model_.commitFrameSize(w, h); });
    }
    fields_ = new FrameSizeFields(this);
    fields_->onApply = [this](std::int64_t w, std::int64_t h) { (void)model_.commitFrameSize(w, h); };
    column->addWidget(menu_);
    column->addWidget(fields_);
}

void FrameSection::refresh(const InspectorPlan&, InspectorSection&) {
    const Project& project = model_.project();
    menu_->setLabel(QString::number(project.width) + QString::fromUtf8(" \u00D7 ") + QString::number(project.height));
    // setSize returns early for an unchanged size, so a refresh made for another reason leaves a
    // half-typed number in place.
    fields_->setSize(project.width, project.height);
}

}  // namespace lumivane
