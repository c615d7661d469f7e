#pragma once

#include <QWidget>

#include <optional>

#include "inspector/SectionContent.h"
#include "model/Uuid.h"

namespace lumivane {

class ColorField;
class EditorModel;

// The Solid section's one row, "Fill" with the clip's colour; every colour is a live edit with the
// editor's automatic end, finding the clip by its id (a clip that has gone is left alone).
//
// Thread contract: main thread only.
class SolidSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    explicit SolidSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    ColorField* fill() const { return fill_; }

private:
    EditorModel& model_;
    std::optional<Uuid> clip_;
    ColorField* fill_;
};

}  // namespace lumivane
