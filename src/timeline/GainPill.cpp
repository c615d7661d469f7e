/*
 * A small pill that shows a gain and lets it be dragged or typed. A press is only remembered;
 * moving past dragThreshold turns it into a drag, while releasing before that opens the text
 * field. New values leave through onChange_, and onEnd_ follows once a drag or a valid entry is
 * finished. The number painted comes from db_, which setDb sets, so the owner has to pass a
 * changed value back for the pill to show it.
 */
#include "timeline/GainPill.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "model/TimeText.h"
#include "settings/Fonts.h"
#include "settings/HoverFade.h"
#include "settings/Palette.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {

namespace {

// Rounds to a tenth before limiting: 3.26 becomes 3.3, and −75 becomes −60.
double inTenths(double value) { return std::clamp(std::round(value * 10) / 10, -60.0, 12.0); }

}  // namespace

GainPill::GainPill(std::function<void(double)> onChange, std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent), onChange_(std::move(onChange)), onEnd_(std::move(onEnd)), hover_(new HoverFade(this)),
      field_(new QLineEdit(this)) {
    setFixedSize(46, 22);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Track level \u2014 drag, or click to type"));
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignCenter);
    field_->setFont(monospacedFont(10, QFont::Medium));
    field_->setGeometry(3, 2, 40, 18);
    field_->setStyleSheet(QStringLiteral("background: transparent;"));
    field_->hide();
    // Lets eventFilter see Escape before the field does.
    field_->installEventFilter(this);
    connect(field_, &QLineEdit::editingFinished, this, &GainPill::submit);
}

void GainPill::setDb(double db) {
    if (db == db_) return;
    db_ = db;
    update();
}

QString GainPill::text() const {
    QString shown = QString::fromStdString(formatGain(db_));
    shown.remove(QStringLiteral(" dB"));
    return shown;
}

// Keeps only digits, points and minus signs, so units and a leading plus drop out: "+3,26 dB" is
// read as 3.26 and gives 3.3. The whole remainder must parse, so "1-2" gives nothing.
std::optional<double> GainPill::typedGain(const QString& typed) {
    QString text = typed;
    text.replace(QChar(','), QChar('.'));
    text.replace(QChar(0x2212), QChar('-'));
    std::string kept;
    for (const QChar c : text)
        if (c.unicode() < 128 && std::string_view("0123456789.-").find(char(c.unicode())) != std::string_view::npos)
            kept.push_back(char(c.unicode()));
    if (kept.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (error != std::errc() || end != kept.data() + kept.size() || !std::isfinite(value)) return std::nullopt;
    return inTenths(value);
}

double GainPill::draggedGain(double start, double translation) { return inTenths(start + translation * dbPerPoint); }

QString GainPill::fieldText(double db) {
    return db <= -59.5 ? QStringLiteral("-60") : QString::asprintf("%.1f", db);
}

void GainPill::beginEditing() {
    if (editing_) return;
    editing_ = true;
    field_->setText(fieldText(db_));
    field_->show();
    field_->setFocus(Qt::MouseFocusReason);
    field_->selectAll();
    update();
}

void GainPill::submit() {
    if (!editing_) return;  // the focus loss that follows Escape or a finished entry
    // Read before editing stops. An entry that can't be parsed closes the field without calling
    // either callback, leaving the gain as it was.
    const auto value = typedGain(field_->text());
    stopEditing();
    if (value) {
        if (onChange_) onChange_(*value);
        if (onEnd_) onEnd_();
    }
}

void GainPill::stopEditing() {
    // Cleared before the field is hidden, since hiding it takes its focus and can bring control
    // back into submit, which must then find editing over.
    editing_ = false;
    field_->hide();
    update();
    if (TimelineCanvas* canvas = TimelineCanvas::shared()) canvas->setFocus(Qt::OtherFocusReason);
}

bool GainPill::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        stopEditing();
        // Consumes the key, so Escape goes no further than closing the field.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GainPill::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press_ = event->position();
}

void GainPill::mouseMoveEvent(QMouseEvent* event) {
    if (!press_ || editing_) return;
    const double tx = event->position().x() - press_->x();
    if (!startDB_) {
        // The threshold counts movement in both directions, though only the horizontal part
        // changes the gain.
        if (std::hypot(tx, event->position().y() - press_->y()) < dragThreshold) return;
        startDB_ = db_;
        update();
    }
    // Measured from the gain at the drag's start, not from the current db_, so rounding to tenths
    // doesn't add up over many moves.
    if (onChange_) onChange_(draggedGain(*startDB_, tx));
}

void GainPill::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !press_) return;
    press_.reset();
    // startDB_ holds a value only during a drag, which is what tells a drag's release from a
    // click's.
    if (startDB_) {
        startDB_.reset();
        update();
        if (onEnd_) onEnd_();
    } else {
        beginEditing();
    }
}

void GainPill::enterEvent(QEnterEvent*) { hover_->setHovering(true); }

void GainPill::leaveEvent(QEvent*) { hover_->setHovering(false); }

void GainPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF frame(0, 0, 46, 22);
    shape.addRoundedRect(frame, 6, 6);
    const QColor wash = Palette::inkColor(Palette::current().hoverAlpha);
    const QColor fill = editing_ || startDB_ ? wash : hover_->blend(Palette::fieldColor(), wash);
    painter.fillPath(shape, fill);
    if (editing_) {
        QColor line = Palette::textColor();
        line.setAlphaF(0.85);
        // The path is inset by half the pen's width, so the one point line stays inside the widget
        // and isn't cut off.
        painter.setPen(QPen(line, 1));
        painter.drawPath([&] {
            QPainterPath inner;
            inner.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
            return inner;
        }());
        // The field draws its own text on a transparent background; painting the number too would
        // show it through.
        return;
    }
    painter.setFont(monospacedFont(10, QFont::Medium));
    // A gain within 0.05 dB of zero is dimmed as unchanged level.
    painter.setPen(std::abs(db_) > 0.05 ? Palette::textColor() : Palette::textDimColor());
    painter.drawText(frame, Qt::AlignCenter, text());
}

}  // namespace lumivane
