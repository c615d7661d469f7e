#pragma once

#include <QWidget>

#include "inspector/SectionContent.h"

namespace lumivane {

class EditorModel;
class TransitionBlock;

// The Transitions section's rows for the one selected picture clip: the "In" block while a clip ends
// right where it starts on its track, the "Out" block while one starts right where it ends. Marked when
// either cut shown has a transition.
//
// Thread contract: main thread only.
class TransitionsSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    explicit TransitionsSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    TransitionBlock* inBlock() const { return in_; }
    TransitionBlock* outBlock() const { return out_; }

private:
    EditorModel& model_;
    TransitionBlock* in_;
    TransitionBlock* out_;
};

}  // namespace lumivane
