#pragma once

#include <QWidget>

#include <cstdint>

#include "inspector/SectionContent.h"

namespace lumivane {

class EditorModel;
class FrameSizeFields;
class MenuField;

// The Frame section's rows: a menu field labelled with the project's size ("1920 × 1080") offering the
// presets, and the two size fields below it. A preset and an applied size are one undo step each, and
// lock the project's settings (so choosing the current size of an unlocked project is still a step).
//
// Thread contract: main thread only.
class FrameSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    struct Preset {
        const char* label;
        std::int64_t width;
        std::int64_t height;
    };
    static const Preset presets[7];

    explicit FrameSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    MenuField* sizeMenu() const { return menu_; }
    FrameSizeFields* fields() const { return fields_; }

private:
    EditorModel& model_;
    MenuField* menu_;
    FrameSizeFields* fields_;
};

}  // namespace lumivane
