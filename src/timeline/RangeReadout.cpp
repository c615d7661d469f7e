/*
 * Shows the in and out times as two seek buttons, followed by the range's length and a clear
 * button, on a rounded background. Clicks go to the editor model; the display is not altered
 * directly but follows when the model reports a changed project. That signal and the theme store's
 * signals lead to refresh, which reads everything again. New texts change the children's widths,
 * and the layout then resizes the whole pill to fit.
 */
#include "timeline/RangeReadout.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "editor/EditorModel.h"
#include "model/ProjectQueries.h"
#include "model/TimeText.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

// "In 00:00:03:00": the name faint, then the time; a click seeks there. No hover effect.
class PointButton : public QAbstractButton {
public:
    explicit PointButton(QString name, QWidget* parent) : QAbstractButton(parent), name_(std::move(name)) {
        setFocusPolicy(Qt::NoFocus);
        // The name picks the shortcut letter: "In" gives I, any other name gives O.
        const QString letter = name_ == QStringLiteral("In") ? QStringLiteral("I") : QStringLiteral("O");
        setToolTip(QStringLiteral("Go to %1 (%2 sets it)").arg(name_, letter));
        setFixedHeight(24);
    }

    // Sizes the button to its text. The fonts and the gap of 5 must match those in paintEvent, or
    // the time would be clipped or leave a space behind it. The width is rounded up because
    // widgets have whole sizes: 98.2 becomes 99.
    void setTime(const QString& time) {
        setText(time);
        const double w = QFontMetricsF(interfaceFont(11, QFont::Medium)).horizontalAdvance(name_) + 5 +
                         QFontMetricsF(monospacedFont(11, QFont::Medium)).horizontalAdvance(time);
        setFixedWidth(static_cast<int>(std::ceil(w)));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFont nameFont = interfaceFont(11, QFont::Medium);
        painter.setFont(nameFont);
        painter.setPen(Palette::textFaintColor());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, name_);
        // The time starts where the measured name ends plus the gap, the same sum setTime used for
        // the width.
        const double x = QFontMetricsF(nameFont).horizontalAdvance(name_) + 5;
        painter.setFont(monospacedFont(11, QFont::Medium));
        painter.setPen(Palette::textColor());
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QString name_;
};

// "✕", 16 × 16, the text colour under the pointer, else faint.
class ClearButton : public QAbstractButton {
public:
    explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(16, 16);
        setToolTip(QStringLiteral("Clear In and Out (Shift+X)"));
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(interfaceFont(10, QFont::DemiBold));
        // The pointer is looked up at paint time, so the enter and leave handlers below need only
        // ask for a repaint.
        painter.setPen(underMouse() ? Palette::textColor() : Palette::textFaintColor());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u2715"));
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        update();
    }
};

}  // namespace

// Keeps references to the model and the theme store, so both must outlive this widget while it can
// still be clicked, painted or refreshed. The connections have this widget as their context and
// end with it.
RangeReadout::RangeReadout(EditorModel& model, ThemeStore& themes, QWidget* parent)
    : QWidget(parent), model_(model), themes_(themes), in_(new PointButton(QStringLiteral("In"), this)),
      out_(new PointButton(QStringLiteral("Out"), this)), length_(new QLabel(this)), clear_(new ClearButton(this)) {
    setFixedHeight(24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 4, 0);
    row->setSpacing(6);
    // Ties the widget's size to the layout's size hint, so a longer time or a hidden length label
    // resizes the pill without further code.
    row->setSizeConstraint(QLayout::SetFixedSize);
    // The casts give the braced list a single element type, as buttons and a label are mixed. List
    // order is the order from left to right.
    for (QWidget* child : {static_cast<QWidget*>(in_), static_cast<QWidget*>(out_), static_cast<QWidget*>(length_),
                           static_cast<QWidget*>(clear_)})
        row->addWidget(child, 0, Qt::AlignVCenter);
    length_->setFont(monospacedDigitFont(11, QFont::Medium));

    // The time is read at the click, so the seek uses the exact point in seconds rather than the
    // rounded text on the button.
    connect(in_, &QAbstractButton::clicked, this, [this] { model_.seek(inTime()); });
    connect(out_, &QAbstractButton::clicked, this, [this] { model_.seek(outTime()); });
    connect(clear_, &QAbstractButton::clicked, this, [this] { model_.clearInOut(); });
    connect(&model, &EditorModel::projectChanged, this, &RangeReadout::refresh);
    connect(&themes, &ThemeStore::timeStyleChanged, this, &RangeReadout::refresh);
    connect(&themes, &ThemeStore::redrawNeeded, this, &RangeReadout::refresh);
    // The first call fills in the texts and gives the two point buttons their widths.
    refresh();
}

double RangeReadout::inTime() const { return model_.project().inPoint.value_or(0); }

// A set out point wins, even when it differs from the project's duration: with an out point at 4 s
// in a 10 s project this returns 4, without one 10.
double RangeReadout::outTime() const {
    const Project& p = model_.project();
    return p.outPoint ? *p.outPoint : duration(p);
}

namespace {

// Only the timecode form depends on the project's frame rate; the simple form ignores it.
QString timeText(double seconds, const Project& project, TimeStyle style) {
    return QString::fromStdString(style == TimeStyle::simple ? formatTimeSimple(seconds)
                                                             : formatTimecode(seconds, project.fps));
}

}  // namespace

QString RangeReadout::inText() const { return timeText(inTime(), model_.project(), themes_.timeStyle()); }
QString RangeReadout::outText() const { return timeText(outTime(), model_.project(), themes_.timeStyle()); }

// Returns an empty string when inOutRange finds no range, which refresh takes as the sign to hide
// the label. A range from 2 to 5.5 s formats 3.5 s after the dot; the floor of 0 keeps a negative
// length from reaching the formatter.
QString RangeReadout::lengthText() const {
    const auto range = inOutRange(model_.project());
    if (!range) return {};
    return QStringLiteral("\u00B7 ") + QString::fromStdString(formatShortDuration(std::max(0.0, range->upper - range->lower)));
}

void RangeReadout::refresh() {
    static_cast<PointButton*>(in_)->setTime(inText());
    static_cast<PointButton*>(out_)->setTime(outText());
    const QString length = lengthText();
    length_->setText(length);
    // The label stores its colour in its own palette, unlike the buttons, which fetch theirs while
    // painting. It therefore has to be set again here to follow a theme change.
    QPalette palette = length_->palette();
    palette.setColor(QPalette::WindowText, Palette::textFaintColor());
    length_->setPalette(palette);
    // A hidden label takes no room in the layout, so the clear button moves up beside the out
    // time.
    length_->setVisible(!length.isEmpty());
    update();
}

void RangeReadout::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 7, 7);
    painter.fillPath(shape, Palette::bgColor());
}

}  // namespace lumivane
