#include "inspector/CaptionSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "editor/EditorModel.h"
#include "inspector/CaptionTextField.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// A faint note that wraps to as many lines as it needs, its colour looked up as it paints.
class FaintNote : public QLabel {
public:
    FaintNote(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setWordWrap(true);
        setFont(interfaceFont(10.5));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Palette::textFaintColor());
        if (colours != palette()) setPalette(colours);
        QLabel::paintEvent(event);
    }
};

}  // namespace

CaptionSection::CaptionSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new FaintNote(
        "Fixed here, a word stays fixed wherever this clip is used. Delete leaves the caption's words out.", this));
}

void CaptionSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    frame.setMarked(false);
    frame.setAction(std::nullopt);
    if (!plan.captionBlock) return;
    if (!field_) {
        field_ = new CaptionTextField(model_, *plan.captionBlock, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, field_);
        return;
    }
    field_->setBlock(*plan.captionBlock);
}

}  // namespace lumivane
