/*
 * Shows a time as a painted readout that a click turns into a text field. beginEditing lays a
 * QLineEdit over the widget; Return, Escape and loss of focus all lead to finish, which removes it
 * and, on a commit, hands the parsed time to onJump_. A jump does not change time_ here: the
 * readout moves when setTime is called.
 */
#include "app/TimecodeField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "model/TimeText.h"
#include "settings/Fonts.h"
#include "settings/HoverFade.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

constexpr int padding = -TimecodeField::leadingPadding;
constexpr int fieldHeight = 26;
constexpr double radius = 6;

QFont readoutFont() {
    QFont font = monospacedFont(20, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}

}  // namespace

// The frame rate matters only to the timecode style; the simple style ignores it.
QString timeInStyle(double seconds, double fps) {
    return QString::fromStdString(ThemeStore::shared().timeStyle() == TimeStyle::simple ? formatTimeSimple(seconds)
                                                                                         : formatTimecode(seconds, fps));
}

TimecodeField::TimecodeField(std::function<void(double)> onJump, QWidget* parent)
    : QWidget(parent), onJump_(std::move(onJump)), hover_(new HoverFade(this)) {
    setObjectName(QStringLiteral("timecodeField"));
    setToolTip(QStringLiteral("Click to type a time"));
    setCursor(Qt::IBeamCursor);
    setFixedHeight(fieldHeight);
    // The styles give texts of different widths, so the size hint changes along with the picture.
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, [this] {
        updateGeometry();
        update();
    });
}

bool TimecodeField::hovering() const { return hover_->hovering(); }

// Editing counts as full hover, so the fill stays when the pointer leaves.
double TimecodeField::fillAmount() const { return editing() ? 1.0 : hover_->amount(); }

TimeStyle TimecodeField::style() const { return ThemeStore::shared().timeStyle(); }

void TimecodeField::setTime(double seconds) {
    if (seconds == time_) return;
    time_ = seconds;
    // During editing the time is still stored but no readout is painted; finish repaints with the
    // latest value.
    if (!editing()) update();
}

void TimecodeField::setFps(double fps) {
    if (fps == fps_) return;
    fps_ = fps;
    updateGeometry();
    update();
}

QString TimecodeField::displayText() const { return timeInStyle(time_, fps_); }

QSize TimecodeField::sizeHint() const {
    const QFontMetrics metrics(readoutFont());
    return {metrics.horizontalAdvance(displayText()) + 2 * padding + 2, fieldHeight};
}

// Centres the font's line box in the height: at 26 high, with a line of 24 and an ascent of 19,
// the baseline is 1 + 19 = 20.
double TimecodeField::baseline() const {
    const QFontMetricsF metrics(readoutFont());
    return (height() - metrics.height()) / 2 + metrics.ascent();
}

void TimecodeField::beginEditing() {
    if (editing()) return;
    // Must be read before the editor takes the focus, or it would name the editor itself.
    focusBefore_ = QApplication::focusWidget();
    editor_ = new QLineEdit(displayText(), this);
    editor_->setFrame(false);
    editor_->setFont(readoutFont());
    editor_->setGeometry(rect().adjusted(padding, 0, -padding, 0));
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Palette::textColor());
    editor_->setPalette(palette);
    // The filter catches Escape and the loss of focus; Return arrives through the signal.
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::returnPressed, this, [this] { finish(true); });
    editor_->show();
    editor_->selectAll();
    editor_->setFocus(Qt::MouseFocusReason);
    update();
}

// Closes the editor once, whichever way editing ends. The text is read before the focus moves, and
// onJump_ is called last, when the field is a readout again, so a setTime made from it repaints at
// once.
void TimecodeField::finish(bool commit) {
    if (!editing()) return;
    QLineEdit* field = editor_;
    editor_ = nullptr;  // from here on, the field's own focus loss commits nothing
    const QString text = field->text();
    field->removeEventFilter(this);
    QPointer<QWidget> back = focusBefore_;
    focusBefore_ = nullptr;
    // The earlier widget may have been destroyed or hidden in the meantime; the window then takes
    // the focus.
    if (back && back != field && back->isVisible()) back->setFocus(Qt::OtherFocusReason);
    else if (window()) window()->setFocus(Qt::OtherFocusReason);
    field->hide();
    // Deferred because this can run inside the editor's own signal or event, where deleting it
    // directly would pull it from under its caller.
    field->deleteLater();
    update();
    if (commit)
        if (const auto seconds = parseTime(text.toStdString(), fps_, style()); seconds && onJump_) onJump_(*seconds);
}

bool TimecodeField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finish(false);
            // Eaten, so the cancelled editor does not handle the key as well.
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // A popup (the field's own context menu) takes the focus for a moment: that is no commit.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) finish(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TimecodeField::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !editing()) beginEditing();
}

void TimecodeField::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    hover_->setHovering(true);
}

void TimecodeField::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover_->setHovering(false);
}

void TimecodeField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (const double amount = fillAmount(); amount > 0) {
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        QColor fill = Palette::fieldColor();
        // Scales the colour's own opacity: 0.5 at half hover gives 0.25.
        fill.setAlphaF(fill.alphaF() * float(amount));
        painter.fillPath(path, fill);
    }
    if (editing()) {
        QColor edge = Palette::textColor();
        edge.setAlphaF(0.85);
        painter.setPen(QPen(edge, 1));
        painter.drawRoundedRect(box, radius, radius);
        // The editor's background is transparent, so a readout drawn here would show through
        // behind the typed text.
        return;
    }
    painter.setFont(readoutFont());
    painter.setPen(Palette::textColor());
    painter.drawText(QPointF(padding, baseline()), displayText());
}

}  // namespace lumivane
