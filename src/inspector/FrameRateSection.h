#pragma once

#include <QWidget>

#include "inspector/SectionContent.h"

namespace lumivane {

class EditorModel;
class MenuField;
class TextLabel;

// The Frame rate section's rows: a menu field labelled with the project's rate ("30 fps") offering the
// standard rates, each one undo step that locks the settings; and, while the settings are unlocked and
// no video is imported, the note "Matches the first video you import.".
//
// Thread contract: main thread only.
class FrameRateSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    explicit FrameRateSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    MenuField* rateMenu() const { return menu_; }
    TextLabel* note() const { return note_; }

private:
    EditorModel& model_;
    MenuField* menu_;
    TextLabel* note_;
};

}  // namespace lumivane
