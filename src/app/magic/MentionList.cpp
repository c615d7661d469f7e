/*
 * Paints all rows onto one widget and keeps the scroll offset solely in the scroll bar's value,
 * which painting, hit testing and rowRect read. When the rows change, setRows fixes the height
 * first, then the scroll range, then scrolls to the highlight, since each step uses the result of
 * the one before. Wheel, bar and highlight moves all end in a change of the bar's value, and that
 * asks for a repaint. A click is turned back into a row index and handed to the pick callback.
 */
#include "app/magic/MentionList.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "settings/Fonts.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr double rowPitch = MentionList::rowHeight + MentionList::rowSpacing;
constexpr double rowPadding = 8;
constexpr double itemSpacing = 7;
constexpr double dotSize = 7;
// The style sheet in the constructor sets the same 11 pixels, so the two must change together.
constexpr int barWidth = 11;

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

}  // namespace

MentionList::MentionList(QWidget* parent) : QWidget(parent), bar_(new QScrollBar(Qt::Vertical, this)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->setSingleStep(static_cast<int>(rowPitch));
    bar_->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; border: none; margin: 0; width: 11px; }"
        "QScrollBar::handle:vertical { background: %1; border-radius: 2px; margin: 4px 3px 4px 3px; min-height: 28px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { border: none; background: none; height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                            .arg(Palette::inkColor(0.2).name(QColor::HexArgb)));
    // The rows are not child widgets, so a new offset shows only once the list repaints itself.
    connect(bar_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    setFixedHeight(listHeight());
    bar_->hide();
}

void MentionList::setRows(std::vector<MentionOption> options, int picked) {
    const bool rowsChanged = options != options_;
    options_ = std::move(options);
    picked_ = picked;
    if (rowsChanged) {
        setFixedHeight(listHeight());
        // Needed besides resizeEvent: going from 20 rows to 30 leaves the height at 194, so no
        // resize would refresh the range. It must precede scrollToPicked, because the bar clamps
        // values to its range.
        updateScrollRange();
    }
    scrollToPicked();
    update();
}

int MentionList::listHeight() const {
    // Eight rows or more give 7.5 × 25 + 6 = 193.5, rounded to 194; three give 81, and an empty
    // list keeps 6.
    const double rows = std::min(static_cast<double>(options_.size()), 7.5);
    return static_cast<int>(std::lround(rows * rowPitch + 2 * padding));
}

QRectF MentionList::rowRect(int index) const {
    const double right = bar_->isVisible() ? width() - barWidth : width() - padding;
    return QRectF(padding, padding + index * rowPitch - bar_->value(), std::max(0.0, right - padding), rowHeight);
}

QSize MentionList::sizeHint() const { return {320, listHeight()}; }

void MentionList::updateScrollRange() {
    // No gap follows the last row, hence one rowSpacing less. Eight rows make 205 against a height
    // of 194, so the bar runs from 0 to 11; seven make 180 against 181, which leaves nothing to
    // scroll.
    const double content = static_cast<double>(options_.size()) * rowPitch - rowSpacing + 2 * padding;
    bar_->setRange(0, std::max(0, static_cast<int>(std::ceil(content)) - height()));
    bar_->setPageStep(height());
    bar_->setVisible(options_.size() >= 8);
    bar_->setGeometry(width() - barWidth, 0, barWidth, height());
}

void MentionList::scrollToPicked() {
    if (picked_ < 0 || picked_ >= static_cast<int>(options_.size())) return;
    // Both edges take in the padding, so the first and last rows scroll right to the ends. With
    // eight rows at offset 0, index 7 has its bottom at 175 + 24 + 6 = 205, past 194, and the
    // offset becomes 11.
    const int top = static_cast<int>(std::floor(picked_ * rowPitch));
    const int bottom = static_cast<int>(std::ceil(picked_ * rowPitch + rowHeight + 2 * padding));
    if (top < bar_->value())
        bar_->setValue(top);
    else if (bottom > bar_->value() + height())
        bar_->setValue(bottom - height());
}

void MentionList::resizeEvent(QResizeEvent*) { updateScrollRange(); }

void MentionList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(rounded(bounds, 8), Palette::raisedColor());
    // The half-point inset keeps the whole one-point line inside the widget; centred on the edge,
    // half of it would be cut off.
    painter.strokePath(rounded(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 7.5),
                       QPen(Palette::inkColor(Palette::current().strokeAlpha), 1));
    // Keeps partly scrolled rows from painting over the border.
    painter.setClipPath(rounded(bounds.adjusted(1, 1, -1, -1), 7));

    const QFont nameFont = interfaceFont(12, QFont::Medium);
    const QFont detailFont = monospacedDigitFont(11);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF detailMetrics(detailFont);
    // Only the rows that show are drawn.
    const int first = std::max(0, static_cast<int>(std::floor((bar_->value() - padding) / rowPitch)));
    // May take in a row just out of view, which the clip cuts off. At offset 250 and height 194,
    // rows 9 to 18 are drawn; an empty list gives -1 and the loop does not run.
    const int last = std::min(static_cast<int>(options_.size()) - 1,
                              static_cast<int>(std::ceil((bar_->value() + height()) / rowPitch)));
    for (int i = first; i <= last; ++i) {
        const MentionOption& option = options_[static_cast<std::size_t>(i)];
        const QRectF row = rowRect(i);
        const bool highlighted = i == picked_ && option.enabled;
        if (highlighted) painter.fillPath(rounded(row, 5), Palette::inkColor(0.08));

        double x = row.left() + rowPadding;
        if (option.tint) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::color(*option.tint));
            painter.drawEllipse(QRectF(x, row.center().y() - dotSize / 2, dotSize, dotSize));
            x += dotSize + itemSpacing;
        }
        const double detailWidth = detailMetrics.horizontalAdvance(option.detail);
        const double right = row.right() - rowPadding;
        // The detail keeps its full width and the name gets the rest. In a list 320 wide without
        // the bar, a row without a dot runs from 11 to 309, so a detail 40 wide leaves 309 - 40 -
        // 8 - 11 = 250.
        const double nameRoom = std::max(0.0, right - detailWidth - 8 - x);
        const QString name =
            nameMetrics.elidedText(QLatin1Char('@') + option.name, Qt::ElideMiddle, nameRoom);
        painter.setFont(nameFont);
        painter.setPen(!option.enabled ? Palette::textFaintColor()
                       : highlighted   ? Palette::textColor()
                                       : Palette::textDimColor());
        painter.drawText(QRectF(x, row.top(), nameRoom, row.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
        painter.setFont(detailFont);
        painter.setPen(Palette::textFaintColor());
        painter.drawText(QRectF(right - detailWidth, row.top(), detailWidth, row.height()),
                         Qt::AlignRight | Qt::AlignVCenter, option.detail);
    }
}

void MentionList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Reverses the offset in rowRect: at scroll value 11 a click at 100 becomes 108, which is
    // index 4, whose rectangle runs from 92 to 116.
    const double y = event->position().y() + bar_->value() - padding;
    if (y < 0) return;
    const int index = static_cast<int>(std::floor(y / rowPitch));
    if (index < 0 || index >= static_cast<int>(options_.size())) return;
    // The division counts the gap below a row as part of it and ignores x, so this test drops
    // clicks in the gaps and side margins.
    if (!rowRect(index).contains(event->position())) return;
    // A copy, because the callback may call setRows, which replaces options_ and would leave a
    // reference dangling.
    const MentionOption option = options_[static_cast<std::size_t>(index)];
    if (option.enabled && pick_) pick_(option);
    event->accept();
}

void MentionList::wheelEvent(QWheelEvent* event) {
    // One notch of 120 units moves 3 × 25 = 75, three rows, and the bar clamps at its ends. The
    // event is accepted even there, so the wheel does not go on to scroll a parent.
    bar_->setValue(bar_->value() - event->angleDelta().y() / 120 * static_cast<int>(rowPitch) * 3);
    event->accept();
}

}  // namespace lumivane
