/*
 * Draws a segmented control by hand and turns clicks and arrow keys into a choice among its
 * options. The constructor measures each title once, and segmentRect turns those widths into the
 * boxes that both painting and hit testing use, so the two agree. User input ends in choose, which
 * updates the selection and reports it to the caller.
 */
#include "settings/window/SegmentedChoice.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {
constexpr int inset = 2;
constexpr int segmentHeight = 22;
constexpr int padding = 11;
}  // namespace

SegmentedChoice::SegmentedChoice(std::vector<Option> options, QString selection, bool mono,
                                 std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), selection_(std::move(selection)), mono_(mono), pick_(std::move(pick)) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QFontMetricsF metrics(titleFont());
    // Widths are rounded up so that a fractional advance still fits: 30.2 gives 31 + 22 = 53.
    for (const auto& option : options_)
        widths_.push_back(static_cast<int>(std::ceil(metrics.horizontalAdvance(option.second))) + 2 * padding);
}

QFont SegmentedChoice::titleFont() const {
    if (mono_) return monospacedFont(11.5, QFont::Medium);
    QFont face = font();
    face.setPixelSize(12);
    face.setWeight(QFont::Normal);
    return face;
}

// Does not call pick_, so a caller can mirror its own state here without being called back. A
// value that matches no option leaves all segments unselected.
void SegmentedChoice::setSelection(const QString& value) {
    if (selection_ == value) return;
    selection_ = value;
    update();
}

// Adds up the widths before `index`, which must be valid. With widths 50, 60 and 40, index 2
// starts at 2 + 50 + 60 = 112, and sizeHint gives 4 + 150 = 154 by 26.
QRect SegmentedChoice::segmentRect(int index) const {
    int x = inset;
    for (int i = 0; i < index; ++i) x += widths_[static_cast<std::size_t>(i)];
    return QRect(x, inset, widths_[static_cast<std::size_t>(index)], segmentHeight);
}

QSize SegmentedChoice::sizeHint() const {
    int width = 2 * inset;
    for (const int w : widths_) width += w;
    return QSize(width, segmentHeight + 2 * inset);
}

int SegmentedChoice::selectedIndex() const {
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].first == selection_) return static_cast<int>(i);
    return -1;
}

// Out-of-range indexes are ignored, which also covers a control with no options.
void SegmentedChoice::choose(int index) {
    if (index < 0 || index >= count()) return;
    selection_ = options_[static_cast<std::size_t>(index)].first;
    update();
    if (pick_) pick_(selection_);
}

void SegmentedChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::inkColor(0.06));
    painter.drawRoundedRect(QRectF(rect()), 7, 7);
    painter.setFont(titleFont());
    const int selected = selectedIndex();
    for (int i = 0; i < count(); ++i) {
        const QRect box = segmentRect(i);
        if (i == selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::inkColor(0.16));
            painter.drawRoundedRect(QRectF(box), 5, 5);
        }
        painter.setPen(i == selected ? Palette::textColor() : Palette::textDimColor());
        painter.drawText(box, Qt::AlignCenter, options_[static_cast<std::size_t>(i)].second);
    }
    if (hasFocus() && focusPolicy() != Qt::NoFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::accentColor(), 1.5));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6.5, 6.5);
    }
}

void SegmentedChoice::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    for (int i = 0; i < count(); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) choose(i);
}

void SegmentedChoice::keyPressEvent(QKeyEvent* event) {
    const int selected = selectedIndex();
    // With nothing selected, `selected` is -1 and both arrows choose option 0: max(0, -2) for
    // Left, min(count - 1, 0) for Right. At either end the index stays put.
    if (event->key() == Qt::Key_Left) choose(std::max(0, selected - 1));
    else if (event->key() == Qt::Key_Right) choose(std::min(count() - 1, selected + 1));
    else QWidget::keyPressEvent(event);
}

}  // namespace lumivane
