#pragma once

#include <QWidget>

#include <functional>

#include "inspector/SectionContent.h"
#include "model/CaptionTrack.h"

namespace lumivane {

class CaptionEye;
class ColorField;
class EditorModel;
class ParamRow;
class RowIconView;
class TextLabel;

// The Style section's rows: Size (28…140, whole points) and Position (10…95 %, stored as a fraction in
// thousandths), each live until its gesture ends, then one undo step; Text, Word highlight and Outline
// colours, each a live edit with the editor's automatic end (a run of colours is one step); the eyes of
// Word highlight and Outline, one step per click, dimming their row while off. While speech of the
// captioned clips is still being transcribed a faint line says so. Without a caption track nothing
// changes.
//
// Thread contract: main thread only.
class CaptionStyleSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    explicit CaptionStyleSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    ParamRow* sizeRow() const { return size_; }
    ParamRow* positionRow() const { return position_; }
    ColorField* colorField(int row) const { return rows_[row].color; }  // 0 text, 1 highlight, 2 outline
    CaptionEye* eye(int row) const { return rows_[row].eye; }           // 1 highlight, 2 outline; 0 none
    TextLabel* listening() const { return listening_; }

private:
    struct ColorRow {
        RowIconView* icon = nullptr;
        TextLabel* label = nullptr;
        CaptionEye* eye = nullptr;
        ColorField* color = nullptr;
    };

    EditorModel& model_;
    ParamRow* size_;
    ParamRow* position_;
    ColorRow rows_[3];
    TextLabel* listening_;
};

}  // namespace lumivane
