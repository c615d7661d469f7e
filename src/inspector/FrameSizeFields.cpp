/*
 * Edits a width and a height as text and reports a new pair through onApply. Return, arrow steps
 * and focus leaving the pair all end in apply, which reads both texts, normalises them and
 * compares them with width_ and height_. Those two members change only in setSize, so the owner
 * has to answer onApply by calling setSize with the size it accepted. Until then the fields still
 * measure new input against the old size.
 */
#include "inspector/FrameSizeFields.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <limits>

#include "inspector/ArrowSteps.h"
#include "inspector/TextLabel.h"
#include "model/FrameSettings.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

// One size field: a frameless line edit drawing its own rounded box and focus ring.
class FrameSizeFields::Field : public QLineEdit {
public:
    explicit Field(QWidget* parent) : QLineEdit(parent) {
        setFrame(false);
        setAlignment(Qt::AlignCenter);
        setFont(monospacedFont(11.5, QFont::Medium));
        setFixedHeight(28);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setTextMargins(6, 0, 6, 0);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            // The inner scope ends this painter before QLineEdit::paintEvent opens its own on the
            // same widget; two painters may not be active on one widget at once.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // The half-pixel inset centres the 1-wide ring on pixel centres, so it stays sharp and
            // inside the widget.
            const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            QPainterPath path;
            path.addRoundedRect(box, 8, 8);
            painter.fillPath(path, Palette::fieldColor());
            if (hasFocus()) {
                QColor ring = Palette::textColor();
                ring.setAlphaF(ring.alphaF() * 0.85);
                painter.setPen(QPen(ring, 1));
                painter.drawPath(path);
            }
        }
        // The colours are fetched at each paint, so a theme change shows at the next one. The
        // transparent base keeps the line edit from covering the box drawn above.
        QPalette colours = palette();
        colours.setColor(QPalette::Text, Palette::textColor());
        colours.setColor(QPalette::Base, Qt::transparent);
        setPalette(colours);
        QLineEdit::paintEvent(event);
    }
};

FrameSizeFields::FrameSizeFields(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int i = 0; i < 2; ++i) {
        fields_[i] = new Field(this);
        fields_[i]->installEventFilter(this);
        steps_[i] = new ArrowSteps(fields_[i], [this, i](bool up, bool shift) { step(i, up, shift); });
    }
    fields_[0]->setToolTip("Width in pixels (Up and Down step by 2, with Shift by 20)");
    fields_[1]->setToolTip("Height in pixels (Up and Down step by 2, with Shift by 20)");
    auto* times = new TextLabel(QString(QChar(0x00D7)), interfaceFont(11.5), [] { return Palette::textFaintColor(); }, this);
    times->setAlignment(Qt::AlignCenter);
    row->addWidget(fields_[0], 1);
    row->addWidget(times);
    row->addWidget(fields_[1], 1);
    setTabOrder(fields_[0], fields_[1]);
    // The signal covers the whole application, because a single field's focus-out event would not
    // tell whether the other field is the one gaining the focus.
    connect(qApp, &QApplication::focusChanged, this, &FrameSizeFields::focusMoved);
}

FrameSizeFields::~FrameSizeFields() = default;

void FrameSizeFields::setSize(std::int64_t width, std::int64_t height) {
    // An unchanged size leaves typed text alone. The empty check lets the first call fill the
    // fields even for 0 by 0, which equals the initial members.
    if (width == width_ && height == height_ && !fields_[0]->text().isEmpty()) return;
    width_ = width;
    height_ = height;
    showSize();
}

void FrameSizeFields::showSize() {
    fields_[0]->setText(QString::number(width_));
    fields_[1]->setText(QString::number(height_));
}

std::optional<std::int64_t> FrameSizeFields::readSide(const QString& text) {
    // Only ASCII digits count: QChar::isDigit also takes the digits of other scripts, which toLongLong
    // does not read.
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    // Leading zeros are harmless ("0720" gives 720), and a number too large for 64 bits clears ok
    // and counts as invalid.
    const qlonglong side = digits.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return static_cast<std::int64_t>(side);
}

std::int64_t FrameSizeFields::normalisedSide(std::int64_t side) {
    if (side < minimumFrameSide) return minimumFrameSide;
    // 1081 becomes 1080, and 9001 becomes 9000 and then 8192. The upper limit is even, so capping
    // cannot bring back an odd side.
    return std::min(side - side % 2, maximumFrameSide);
}

std::int64_t FrameSizeFields::steppedSide(std::int64_t start, bool up, bool shift) {
    const std::int64_t delta = (up ? 2 : -2) * (shift ? 10 : 1);
    // From 1921, Up gives 1922 and Down gives 1918, because the odd pixel is dropped before the
    // step is added.
    const std::int64_t even = start - start % 2;  // towards zero
    std::int64_t next;
    if (__builtin_add_overflow(even, delta, &next)) next = delta > 0 ? maximumFrameSide + 1 : minimumFrameSide;
    if (next <= minimumFrameSide) return minimumFrameSide;
    return std::min(next, maximumFrameSide);
}

void FrameSizeFields::apply() {
    const auto w = readSide(fields_[0]->text());
    const auto h = readSide(fields_[1]->text());
    // One unreadable side rejects both, so a good width is not applied next to a bad height.
    if (!w || !h) {
        showSize();
        return;
    }
    const std::int64_t width = normalisedSide(*w);
    const std::int64_t height = normalisedSide(*h);
    // The comparison uses normalised sides: with a current width of 1920, typing 1921 only
    // restores the text.
    if (width == width_ && height == height_) {
        showSize();
        return;
    }
    if (onApply) onApply(width, height);
}

void FrameSizeFields::step(int index, bool up, bool shift) {
    const std::int64_t current = index == 0 ? width_ : height_;
    // Stepping starts from the typed text, even if it was not applied yet. The apply that follows
    // also takes in whatever the other field holds.
    const std::int64_t start = readSide(fields_[index]->text()).value_or(current);
    fields_[index]->setText(QString::number(steppedSide(start, up, shift)));
    apply();
}

bool FrameSizeFields::ours(const QWidget* widget) const { return widget && (widget == fields_[0] || widget == fields_[1]); }

void FrameSizeFields::focusMoved(QWidget* from, QWidget* to) {
    // A null `to`, as when the application loses the focus, counts as outside and applies too.
    if (ours(from) && !ours(to)) apply();
}

bool FrameSizeFields::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == fields_[0] || watched == fields_[1])) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            apply();
            // Clearing the focus runs apply again through focusMoved. That second run calls
            // nothing if setSize has stored the new size by then.
            static_cast<QWidget*>(watched)->clearFocus();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // The texts must be restored before the focus goes, since focusMoved then applies
            // whatever they hold.
            showSize();
            static_cast<QWidget*>(watched)->clearFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace lumivane
