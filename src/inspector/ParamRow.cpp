/*
 * Turns slider movements, typed text and arrow steps into calls of the owner's closures, and shows
 * the value the owner sets. The row does not store a changed value itself: the owner answers
 * onChange with setValue(), which moves the slider and, unless the field has the focus, rewrites
 * its text. The slider works in positions, which sliderPosition() and valueAtPosition() convert to
 * and from values. Typed text is committed when the focus leaves, so Return, Tab and clicking
 * elsewhere share one path through fieldFocusChanged().
 */
#include "inspector/ParamRow.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "inspector/ArrowSteps.h"
#include "inspector/RowIconView.h"
#include "inspector/TextLabel.h"
#include "inspector/ThinSlider.h"
#include "inspector/RetiredWidget.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr int rowHeight = 28;
constexpr int boxWidth = 68;
constexpr int boxHeight = 26;

}  // namespace

// The number field: Return and Escape end the editing, focus changes are reported to the row.
class ParamRow::Field : public QLineEdit {
public:
    explicit Field(ParamRow& row) : row_(row) {
        setFrame(false);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFont(monospacedFont(11.5, QFont::Medium));
        setPlaceholderText(QString());
        setFocusPolicy(Qt::StrongFocus);
        QPalette clear = palette();
        clear.setColor(QPalette::Base, Qt::transparent);
        setPalette(clear);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(boxHeight);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Return:
            // Only gives up the focus; the commit follows from focusOutEvent(), so the text is
            // sent once.
            case Qt::Key_Enter: clearFocus(); return;
            case Qt::Key_Escape:
                // Must be set before clearFocus(), which runs fieldFocusChanged() on the way; set
                // afterwards, the text would already have been committed.
                row_.cancelled_ = true;
                clearFocus();
                return;
            default: QLineEdit::keyPressEvent(event);
        }
    }
    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        row_.fieldFocusChanged(true, event->reason());
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        row_.fieldFocusChanged(false, event->reason());
    }

private:
    ParamRow& row_;
};

// The rounded box behind the field; a click anywhere in it focuses the field.
class ParamRow::FieldBox : public QWidget {
public:
    explicit FieldBox(ParamRow& row) : row_(row) { setFixedSize(boxWidth, boxHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 7, 7);
        painter.fillPath(box, Palette::fieldColor());
        if (row_.field_->hasFocus()) {
            QColor border = Palette::textColor();
            border.setAlphaF(0.85);
            QPainterPath edge;
            edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
            painter.strokePath(edge, QPen(border, 1));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        row_.field_->setFocus(Qt::MouseFocusReason);
        event->accept();
    }

private:
    ParamRow& row_;
};

// The default format is needed because the constructor ends in showValue(), and calling an empty
// std::function throws.
ParamRow::ParamRow(RowIcon icon, QString label, QWidget* parent)
    : QWidget(parent), format_([](double v) { return QString::number(v); }) {
    setFixedHeight(rowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    icon_ = new RowIconView(std::move(icon), this);
    icon_->setFixedHeight(rowHeight);
    label_ = new TextLabel(std::move(label), interfaceFont(11.5), [] { return Palette::textColor(); }, this);
    label_->setFixedWidth(labelWidth);
    slider_ = new ThinSlider(this);
    auto* box = new FieldBox(*this);
    box_ = box;
    auto* field = new Field(*this);
    field_ = field;
    auto* inBox = new QHBoxLayout(box);
    inBox->setContentsMargins(0, 0, 0, 0);
    inBox->setSpacing(4);
    inBox->addWidget(field);
    field->setTextMargins(6, 0, 6, 0);

    row->addWidget(icon_);
    row->addWidget(label_);
    row->addWidget(slider_, 1);
    row->addWidget(box);

    slider_->onEditing = [this](bool editing) {
        if (onEditing) onEditing(editing);
    };
    // The range and mapping are read at each movement, and the closures are tested when called, so
    // the owner can set them after construction.
    slider_->onChange = [this](double position) {
        if (onChange) onChange(valueAtPosition(position, lower_, upper_, logarithmic_));
    };
    slider_->onCancel = [this] {
        if (onCancel) onCancel();
    };
    arrowSteps_ = new ArrowSteps(field, [this](bool up, bool shift) { step(up, shift); });
    showValue();
}

ParamRow::~ParamRow() = default;

void ParamRow::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    showValue();
}

void ParamRow::setRange(double lower, double upper) {
    if (lower == lower_ && upper == upper_) return;
    lower_ = lower;
    upper_ = upper;
    // Moves only the slider. The value is not clamped: 5 in a range of 0 to 1 puts the slider at
    // its end, while value() stays 5.
    slider_->setValue(sliderPosition(value_, lower_, upper_, logarithmic_));
}

// The mapping takes logarithms of both bounds, so the range must lie above zero. From 10 to 5000,
// the value 100 sits at ln(10) / ln(500), about 0.37.
void ParamRow::setLogarithmic(bool logarithmic) {
    logarithmic_ = logarithmic;
    slider_->setValue(sliderPosition(value_, lower_, upper_, logarithmic_));
}

void ParamRow::setStep(std::optional<double> step) { step_ = step; }

void ParamRow::setFormat(Format format) {
    format_ = std::move(format);
    showValue();
}

void ParamRow::setIcon(RowIcon icon) { icon_->setIcon(std::move(icon)); }

void ParamRow::setLabel(const QString& label) { label_->setText(label); }

QString ParamRow::labelText() const { return label_->text(); }

void ParamRow::setInside(QWidget* view) {
    if (view == inside_) return;
    auto* inBox = static_cast<QHBoxLayout*>(box_->layout());
    // The first call has no earlier view, so retireWidget() is given null then. Passing null to
    // setInside() removes the current view and restores the margins.
    retireWidget(inside_);
    inside_ = view;
    if (view) {
        inBox->addWidget(view, 0, Qt::AlignVCenter);
        // A widget added to a parent that is already on screen stays hidden until it is shown.
        view->show();
    }
    inBox->setContentsMargins(0, 0, view ? 4 : 0, 0);
    field_->setTextMargins(6, 0, view ? 0 : 6, 0);
}

void ParamRow::setTrailing(QWidget* view) {
    if (view == trailing_) return;
    auto* row = static_cast<QHBoxLayout*>(layout());
    retireWidget(trailing_);
    trailing_ = view;
    if (view) {
        row->addWidget(view);
        view->show();
    }
}

QString ParamRow::formatted(double value) const { return format_(value); }

// A value that is not a number passes through unchanged, since each comparison with it is false.
double ParamRow::clamped(double value) const { return std::min(std::max(value, lower_), upper_); }

// Wraps a single value in a complete gesture, so an owner can treat typed values and arrow steps
// just like a slider drag.
void ParamRow::send(double value) {
    if (onEditing) onEditing(true);
    if (onChange) onChange(value);
    if (onEditing) onEditing(false);
}

void ParamRow::showValue() {
    slider_->setValue(sliderPosition(value_, lower_, upper_, logarithmic_));
    if (!field_->hasFocus()) {
        const QString text = format_(value_);
        if (field_->text() != text) field_->setText(text);
    }
}

void ParamRow::commitText() {
    const QString text = field_->text();
    // Comparing the text, not the number, protects a value finer than its format: 33.333 shown as
    // "33%" is left alone when the field is merely visited, instead of being sent back as 33.
    if (text == format_(value_)) return;
    const auto number = parseNumber(text);
    // Unreadable text sends nothing; fieldFocusChanged() then puts the old value's text back.
    if (!number) return;
    send(clamped(*number));
}

void ParamRow::step(bool up, bool shift) {
    // Starts from what is typed, even if uncommitted: with value 15 and "20" in the field, Up with
    // a step of 1 sends 21.
    const double current = parseNumber(field_->text()).value_or(value_);
    double increment = step_.value_or(format_(value_).contains('.') ? 0.1 : 1);
    if (shift) increment *= 10;
    const double next = clamped(nextGridPoint(current, increment, up));
    send(next);
    // Written directly because showValue() leaves a focused field alone.
    field_->setText(format_(next));
    cancelled_ = false;
}

void ParamRow::fieldFocusChanged(bool focused, Qt::FocusReason reason) {
    box_->update();
    if (focused) {
        cancelled_ = false;
        return;
    }
    // A menu or another window coming forward takes the focus only for a while.
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return;
    if (!cancelled_) commitText();
    // Runs after the commit, so it shows the value the owner has set by then. It also replaces
    // text that was cancelled, unreadable or outside the range.
    const QString text = format_(value_);
    if (field_->text() != text) field_->setText(text);
}

std::optional<double> ParamRow::parseNumber(const QString& text) {
    std::string kept;
    for (QChar c : text) {
        if (c == ',') c = '.';
        else if (c == QChar(0x2212)) c = '-';
        // Only ASCII characters get through, so the narrowing cast loses nothing. "−3,5 dB" leaves
        // "-3.5".
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') kept.push_back(static_cast<char>(c.unicode()));
    }
    if (kept.empty()) return std::nullopt;
    double number = 0;
    const char* end = kept.data() + kept.size();
    const auto [stop, error] = std::from_chars(kept.data(), end, number);
    // The number must use up all the kept text: "1.2.3" stops at the second dot and "5-3" at the
    // minus, so both give none.
    if (error != std::errc() || stop != end || !std::isfinite(number)) return std::nullopt;
    return number;
}

double ParamRow::sliderPosition(double value, double lower, double upper, bool logarithmic) {
    const double v = std::min(std::max(value, lower), upper);
    const double p = logarithmic ? (std::log(v) - std::log(lower)) / (std::log(upper) - std::log(lower))
                                 : (v - lower) / (upper - lower);
    // Equal bounds give 0 / 0, which also ends here as position 0.
    return std::isnan(p) ? 0 : p;
}

double ParamRow::valueAtPosition(double position, double lower, double upper, bool logarithmic) {
    // Equal movements multiply the value by equal factors: halfway from 10 to 1000 is 100.
    if (logarithmic) return std::exp(std::log(lower) + position * (std::log(upper) - std::log(lower)));
    return lower + position * (upper - lower);
}

// Moves to a multiple of the increment instead of adding it. With 0.1, going up from 0.25 gives
// 2.5 units, then 3, so 0.3; going down gives 0.2. A value on the grid moves one full step. The
// increment must not be zero.
double ParamRow::nextGridPoint(double current, double increment, bool up) {
    double units = current / increment;
    // A value on the grid that division puts a hair off it (1.3 / 0.1 = 12.999…) still counts as on it.
    const double nearest = std::round(units);
    // Without this, Up from 1.3 would take floor(12.999…) + 1 = 13 and stay at 1.3. The tolerance
    // grows with the number of units.
    if (std::abs(units - nearest) < 1e-9 * std::max(1.0, std::abs(nearest))) units = nearest;
    const double next = up ? (std::floor(units) + 1) * increment : (std::ceil(units) - 1) * increment;
    // Removes the noise of the multiplication, such as 3 * 0.1 giving 0.30000000000000004.
    return std::round(next * 1'000'000) / 1'000'000;
}

QString ParamRow::wholeText(double value) { return QString::number(static_cast<long long>(std::round(value))); }

}  // namespace lumivane
