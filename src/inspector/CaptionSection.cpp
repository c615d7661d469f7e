/*
 * Shows the words of the picked caption block above a fixed note. The constructor builds just the
 * note; refresh() creates the text field once a plan first carries a block, then hands later
 * blocks to that same field.
 */
#include "inspector/CaptionSection.h"

#include <QVBoxLayout>

#include "editor/EditorModel.h"
#include "inspector/CaptionTextField.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/TextLabel.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

CaptionSection::CaptionSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* note = new TextLabel(
        "Fixed here, a word stays fixed wherever this clip is used. Delete leaves the caption's words out.",
        interfaceFont(10.5), [] { return Palette::textFaintColor(); }, this);
    note->setWordWrap(true);
    column->addWidget(note);
}

void CaptionSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    frame.setMarked(false);
    frame.setAction(std::nullopt);
    // Without a picked block the field, if there is one, keeps the last block it was given.
    if (!plan.captionBlock) return;
    if (!field_) {
        field_ = new CaptionTextField(model_, *plan.captionBlock, this);
        // Index 0 puts the field above the note, which the constructor has already added.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, field_);
        return;
    }
    field_->setBlock(*plan.captionBlock);
}

}  // namespace lumivane
