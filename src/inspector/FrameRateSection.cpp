/*
 * Shows the project's frame rate as a menu and passes a picked rate to the model. A pick does not
 * touch the label itself: label and note change only in refresh, which reads the project, so
 * refresh has to run after an edit for the section to show it.
 */
#include "inspector/FrameRateSection.h"

#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "editor/EditorModel.h"
#include "inspector/MenuField.h"
#include "inspector/TextLabel.h"
#include "model/FrameSettings.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

FrameRateSection::FrameRateSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    menu_ = new MenuField(QString(), 28, std::nullopt, this);
    menu_->setToolTip("Frame rate");
    // Each action's lambda copies its rate, since the loop variable is gone by the time the action
    // fires.
    for (const double rate : standardFrameRates)
        menu_->itemsMenu()->addAction(QString::fromStdString(fpsLabel(rate)), this,
                                      [this, rate] { (void)model_.commitFrameRate(rate); });
    note_ = new TextLabel("Matches the first video you import.", interfaceFont(10),
                          [] { return Palette::textFaintColor(); }, this);
    note_->setWordWrap(true);
    column->addWidget(menu_);
    column->addWidget(note_);
}

void FrameRateSection::refresh(const InspectorPlan&, InspectorSection&) {
    const Project& project = model_.project();
    menu_->setLabel(QString::fromStdString(fpsLabel(project.fps)));
    const bool anyVideo = std::any_of(project.assets.begin(), project.assets.end(),
                                      [](const MediaAsset& a) { return a.kind == MediaKind::video; });
    // Locked settings, or a single video among the assets, are each enough to hide the note.
    note_->setVisible(!project.settingsLocked && !anyVideo);
}

}  // namespace lumivane
