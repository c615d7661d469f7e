#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "inspector/SectionContent.h"
#include "model/ColorGrade.h"
#include "model/ProjectQueries.h"

namespace lumivane {

class ColorWheel;
class EditorModel;
class MenuField;
class ParamRow;

// The Grade section's rows for the selected picture clips: the Shadows, Midtones and Highlights wheels,
// Exposure, Contrast, Saturate, Temp and Tint, the Look menu and, while there is a look, its Intensity.
// The first clip's grade (or the neutral one) is shown; every change reaches every listed clip through
// applyGradeChange, which touches only the fields the change names and drops a grade that changes
// nothing. Wheels and rows are live, one undo step per gesture; the look menu and "Reset" (offered while
// the shown grade is not neutral, and marking the section) are one step each.
//
// "Load .cube…" asks for a file through the editor's dialogs and reads it only through the shared .cube
// cache (regular files of bounded size); a file it cannot read changes nothing and sets the editor's
// import error "“name.cube” isn't a 3D .cube LUT this app can read.".
//
// Thread contract: main thread only.
class GradeSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    explicit GradeSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    ColorWheel* wheel(int index) const { return wheels_[index]; }
    ParamRow* exposureRow() const { return rows_[0]; }
    ParamRow* contrastRow() const { return rows_[1]; }
    ParamRow* saturationRow() const { return rows_[2]; }
    ParamRow* temperatureRow() const { return rows_[3]; }
    ParamRow* tintRow() const { return rows_[4]; }
    ParamRow* intensityRow() const { return intensity_; }
    MenuField* lookMenu() const { return look_; }

    // The Look menu's label for a grade's look.
    static QString lookLabel(const std::optional<std::string>& look);
    // Asks for a .cube file; its path when it is a readable 3D LUT, else none (an unreadable choice sets
    // the editor's import error).
    std::optional<std::string> chooseCubeFile();

private:
    void live(const std::function<void(ColorGrade&)>& change);
    void commit(const std::function<void(ColorGrade&)>& change);

    EditorModel& model_;
    UuidSet ids_;
    ColorWheel* wheels_[3];
    ParamRow* rows_[5];
    MenuField* look_;
    ParamRow* intensity_;
};

}  // namespace lumivane
