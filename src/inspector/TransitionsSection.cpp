/*
 * Shows the cuts on either side of the one selected picture clip, one block per cut. Each refresh
 * looks the clip and its neighbours up again in the project by id, so no clip pointer is kept
 * between calls.
 */
#include "inspector/TransitionsSection.h"

#include <QVBoxLayout>

#include "editor/EditorModel.h"
#include "inspector/InspectorPlan.h"
#include "inspector/InspectorSection.h"
#include "inspector/TransitionBlock.h"
#include "model/Transitions.h"

namespace lumivane {

TransitionsSection::TransitionsSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(sectionRowSpacing);
    in_ = new TransitionBlock(model_, TransitionBlock::Side::in, *column, this);
    out_ = new TransitionBlock(model_, TransitionBlock::Side::out, *column, this);
}

void TransitionsSection::refresh(const InspectorPlan& plan, InspectorSection& frame) {
    const Project& project = model_.project();
    const Clip* selected = plan.visualClips.size() == 1 ? clip(project, plan.visualClips.front().id) : nullptr;
    const Clip* before = selected ? clipBefore(project, *selected) : nullptr;
    const Clip* after = selected ? clipAfter(project, *selected) : nullptr;
    if (before) in_->display(project, *selected, *before);
    else in_->hide();
    if (after) out_->display(project, *after, *selected);
    else out_->hide();
    // A transition is stored on the later clip of its cut, so the out side reads it from after,
    // and the out block above is given after first and the selected clip second.
    frame.setMarked((before && selected->transitionIn) || (after && after->transitionIn));
    frame.setAction(std::nullopt);
}

}  // namespace lumivane
