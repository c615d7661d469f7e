#pragma once

#include <QWidget>

#include <optional>

#include "inspector/SectionContent.h"
#include "model/Uuid.h"

namespace lumivane {

class EditorModel;
class ParamRow;

// The Transform section of one text clip: X and Y place the title, in whole pixels from the frame's
// centre (each change a live edit, one undo step per gesture). Marked, with "Reset" (back to the centre,
// one undo step), while the title is off centre. A clip on a locked track is left alone.
//
// Thread contract: main thread only.
class TextTransformSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    TextTransformSection(EditorModel& model, QWidget* parent = nullptr);
    ~TextTransformSection() override;

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    ParamRow* xRow() const { return x_; }
    ParamRow* yRow() const { return y_; }
    void positionChanged(bool horizontal, double pixels);

private:
    EditorModel& model_;
    std::optional<Uuid> clip_;
    double width_ = 1920;
    double height_ = 1080;
    ParamRow* x_;
    ParamRow* y_;
};

}  // namespace lumivane
