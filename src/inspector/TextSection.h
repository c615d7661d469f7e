#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "inspector/SectionContent.h"
#include "model/TextStyle.h"
#include "model/Uuid.h"

class QPlainTextEdit;

namespace lumivane {

class Chip;
class ColorField;
class EditorModel;
class FontPicker;
class ParamRow;

// The Text section's rows for the one selected text clip: the words (a 68-tall editor), the font, Bold
// and the colour, and Size (12…600, logarithmic, whole points). Every control is a live edit with the
// editor's automatic end (a run of keys or colours is one undo step 0.8 s after the last), finding the
// clip by its id, so a change for a clip that has gone changes nothing; Size's end makes the step at once.
// While the words have the focus a change from elsewhere leaves the typed text alone.
//
// Thread contract: main thread only.
class TextSection : public QWidget, public SectionContent {
    Q_OBJECT

public:
    explicit TextSection(EditorModel& model, QWidget* parent = nullptr);

    void refresh(const InspectorPlan& plan, InspectorSection& frame) override;

    QPlainTextEdit* words() const { return words_; }
    FontPicker* fontPicker() const { return font_; }
    Chip* boldChip() const { return bold_; }
    ColorField* colorField() const { return color_; }
    ParamRow* sizeRow() const { return size_; }

private:
    void edit(const std::function<void(TextStyle&)>& change);

    EditorModel& model_;
    std::optional<Uuid> clip_;
    TextStyle shown_;
    bool showing_ = false;
    QPlainTextEdit* words_;
    FontPicker* font_;
    Chip* bold_;
    ColorField* color_;
    ParamRow* size_;
};

}  // namespace lumivane
