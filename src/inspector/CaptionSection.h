#pragma once

#include <QWidget>

#include "inspector/SectionContent.h"

namespace lumivane {

class CaptionTextField;
class EditorModel;

// The Caption section's rows for the one picked caption block: its words (CaptionTextField) and, under
// them, a faint wrapping note on how a fix is kept. The field is kept while the section stays and
// follows the picked block.
//
// Thread contract: main thread only.
class CaptionSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    explicit CaptionSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    CaptionTextField* field() const { return field_; }

private:
    EditorModel& model_;
    CaptionTextField* field_ = nullptr;
};

}  // namespace lumivane
