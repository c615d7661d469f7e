#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "inspector/RowIcon.h"

class QLineEdit;

namespace lumivane {

class ArrowSteps;
class RowIconView;
class TextLabel;
class ThinSlider;

// The numeric row of every continuous setting: an icon (18 wide), a label (labelWidth), a ThinSlider and a
// number field (68 × 26), optionally with a view inside the field box after the number (`setInside`)
// and one after the field (`setTrailing`). 28 tall, spacing 8.
//
// A row holds no editor state. Its section tells it the value (`setValue`, in the row's own unit),
// range, slider mapping, arrow step and number format, and receives changes through the closures:
// every `onChange` lies between an `onEditing(true)` and an `onEditing(false)`:
//   - a slider drag: onEditing(true), one onChange per pointer movement (slider values are neither
//     rounded nor clamped further), onEditing(false); Escape during the drag calls `onCancel` before
//     onEditing(false);
//   - a committed typed value and each arrow step: onEditing(true), one onChange, onEditing(false).
//
// The number field:
//   - shows format(value); while it has the focus a value that changes from outside leaves the typed
//     text alone;
//   - Return commits by taking the focus away; Escape drops the typed text (nothing is sent); losing the
//     focus commits unless Escape came first, then the field shows format(value) again;
//   - committing: nothing when the text equals format(value); otherwise "," becomes ".", "−" (U+2212)
//     becomes "-", every character but digits, "." and "-" is dropped, and what remains must be one
//     decimal number ("50 %" gives 50, "1e3" gives 13, letters alone nothing), clamped to the range;
//   - Up and Down step while it has the focus (ArrowSteps): from the typed number (or the value) to the
//     next grid point of the step (or 0.1 when format(value) has a ".", else 1; × 10 with Shift),
//     rounded to 6 decimals and clamped; the field keeps the focus and shows format of the new value.
// Tab moves between the rows' fields; the slider takes no focus.
//
// Thread contract: main thread only.
class ParamRow : public QWidget {
    Q_OBJECT

public:
    using Format = std::function<QString(double)>;
    // Wide enough for the longest row label ("Intensity", "Fade Out", "Exposure") in the interface font.
    static constexpr int labelWidth = 62;

    ParamRow(RowIcon icon, QString label, QWidget* parent = nullptr);
    ~ParamRow() override;

    std::function<void(bool)> onEditing;
    std::function<void(double)> onChange;
    std::function<void()> onCancel;

    double value() const { return value_; }
    void setValue(double value);
    double lower() const { return lower_; }
    double upper() const { return upper_; }
    void setRange(double lower, double upper);
    bool logarithmic() const { return logarithmic_; }
    void setLogarithmic(bool logarithmic);
    void setStep(std::optional<double> step);
    void setFormat(Format format);
    void setIcon(RowIcon icon);
    void setLabel(const QString& label);
    // A view inside the field box after the number; the row takes it over.
    void setInside(QWidget* view);
    // A view after the field box; the row takes it over.
    void setTrailing(QWidget* view);

    QString formatted(double value) const;
    QLineEdit* field() const { return field_; }
    ThinSlider* slider() const { return slider_; }
    ArrowSteps* arrowSteps() const { return arrowSteps_; }
    QString labelText() const;

    // Commits the field's text as a typed value (what losing the focus does).
    void commitText();
    // One arrow step (what Up and Down do while the field has the focus).
    void step(bool up, bool shift);

    // The rules, for anyone who needs them without a row.
    // A typed text as a number, or none (see the class comment).
    static std::optional<double> parseNumber(const QString& text);
    // The slider position of a value (kept in the range; a value that is not a number gives 0).
    static double sliderPosition(double value, double lower, double upper, bool logarithmic);
    // The value of a slider position.
    static double valueAtPosition(double position, double lower, double upper, bool logarithmic);
    // A value as a whole number, rounded half away from zero ("-13", "35").
    static QString wholeText(double value);
    // The next grid point of `increment` from `current` toward `up`, rounded to 6 decimals.
    static double nextGridPoint(double current, double increment, bool up);

private:
    class Field;
    class FieldBox;
    friend class Field;

    double clamped(double value) const;
    void send(double value);
    void showValue();
    void fieldFocusChanged(bool focused, Qt::FocusReason reason);

    double value_ = 0;
    double lower_ = 0;
    double upper_ = 1;
    bool logarithmic_ = false;
    std::optional<double> step_;
    Format format_;
    bool cancelled_ = false;

    RowIconView* icon_;
    TextLabel* label_;
    ThinSlider* slider_;
    QWidget* box_;
    QLineEdit* field_;
    QWidget* inside_ = nullptr;
    QWidget* trailing_ = nullptr;
    ArrowSteps* arrowSteps_;
};

}  // namespace lumivane
