/*
 * Draws the toolbar pill that sums up the export queue and opens the export list in a popup under
 * it. Each signal from the queue reaches queueChanged, which condenses the queue into shown_,
 * sizes the pill from it and asks for a repaint; sizeHint and paintEvent both rely on measure, so
 * the width reserved and the width drawn agree. setOpen is the one place where the popup is made
 * and closed, and it tells the queue through holdOpen whether the list is open. The popup may also
 * close by itself, in which case its destroyed signal comes back into setOpen.
 */
#include "app/export/ExportProgressPill.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/export/ExportList.h"
#include "export/ExportQueue.h"
#include "model/TimeText.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

const QColor failedColor(255, 122, 107);
const QColor doneColor(61, 220, 151);
constexpr double barWidth = 72;
// Empty space to the right of the capsule. It is part of the widget's width, so painting and
// centring the popup have to take it off again.
constexpr double trailingPad = 6;

QFont numberFont() { return monospacedFont(10, QFont::Medium); }
QFont wordFont() { return interfaceFont(11.5, QFont::Medium); }

const char* statusSymbol(ExportProgressPill::Status::Kind kind) {
    switch (kind) {
        case ExportProgressPill::Status::Kind::failed: return "exclamationmark.triangle.fill";
        case ExportProgressPill::Status::Kind::done: return "checkmark.circle.fill";
        default: return "";
    }
}

// The row's parts left to right, with their widths, for both measuring and painting.
struct PillLayout {
    double bar = 0, symbol = 0, text = 0, waiting = 0;
    double width() const {
        double w = 0;
        int parts = 0;
        for (double part : {bar, symbol, text, waiting})
            if (part > 0) w += part, ++parts;
        // Margins of 11 and gaps of 8 between the parts present. A bar of 72 and a text of 60 give
        // 11 + 72 + 8 + 60 + 11 = 162.
        return 11 + w + std::max(0, parts - 1) * 8 + 11;
    }
};

PillLayout measure(const ExportProgressPill::Status& status) {
    using Kind = ExportProgressPill::Status::Kind;
    PillLayout layout;
    if (status.kind == Kind::running) {
        layout.bar = barWidth;
        layout.text = QFontMetricsF(numberFont()).horizontalAdvance(status.text);
    } else if (status.kind != Kind::none) {
        layout.symbol = Glyph::frameSize(statusSymbol(status.kind), 11.5).width();
        layout.text = QFontMetricsF(wordFont()).horizontalAdvance(status.text);
    }
    // Measured apart from the kind: a queue can hold waiting items while nothing runs, and the
    // pill then shows the count alone.
    if (!status.waiting.isEmpty()) layout.waiting = QFontMetricsF(numberFont()).horizontalAdvance(status.waiting);
    return layout;
}

}  // namespace

QString ExportProgressPill::percent(double progress) {
    // 0.29 × 100 is 28.999…: a hair of tolerance keeps it 29 without rounding 0.999 up to 100.
    const double whole = std::trunc(progress * 100 + 1e-9);
    return QString::number(static_cast<long long>(whole)) + QStringLiteral("%");
}

ExportProgressPill::Status ExportProgressPill::status(const ExportQueue& queue) {
    Status status;
    const auto& items = queue.items();
    const auto any = [&items](ExportQueue::Status::Kind kind) {
        return std::any_of(items.begin(), items.end(), [kind](const ExportQueue::Item& item) { return item.status.kind == kind; });
    };
    // The running export comes first, then a failure, then a success, so one failed export among
    // several finished ones still shows "Export failed". A queue with cancelled items alone keeps
    // the kind none.
    if (queue.current()) {
        status.kind = Status::Kind::running;
        status.progress = queue.progress();
        status.text = percent(queue.progress());
        if (const std::optional<double> left = queue.timeLeft())
            status.text += QStringLiteral("  \u00B7  ") + QString::fromStdString(formatDuration(*left)) + QStringLiteral(" left");
    } else if (any(ExportQueue::Status::Kind::failed)) {
        status.kind = Status::Kind::failed;
        status.text = QStringLiteral("Export failed");
    } else if (any(ExportQueue::Status::Kind::done)) {
        status.kind = Status::Kind::done;
        status.text = QStringLiteral("Exported");
    }
    if (const int waiting = queue.waitingCount(); waiting >= 1) status.waiting = QStringLiteral("+") + QString::number(waiting);
    return status;
}

ExportProgressPill::ExportProgressPill(ExportQueue& queue, QWidget* parent)
    : ChromeButton([this] { setOpen(!open_); }, parent), queue_(queue) {
    setObjectName(QStringLiteral("exportPill"));
    setToolTip(QStringLiteral("Exports"));
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&queue_, &ExportQueue::itemsChanged, this, &ExportProgressPill::queueChanged);
    connect(&queue_, &ExportQueue::progressChanged, this, &ExportProgressPill::queueChanged);
    queueChanged();
}

ExportProgressPill::~ExportProgressPill() {
    // The popup is a child: it must not report its end to a pill that is itself going.
    if (popup_) {
        // Cutting the connection keeps destroyed from calling setOpen on a half-destroyed pill.
        popup_->disconnect(this);
        // Deleted here, while this class's members still exist; left alone, the popup would go in
        // the base class's destructor, after them.
        delete popup_.data();
    }
}

QSize ExportProgressPill::sizeHint() const {
    // An empty queue takes no room at all. Otherwise a content width of 162 becomes 168 with the
    // trailing space.
    if (queue_.items().empty()) return {0, 0};
    return {static_cast<int>(std::ceil(measure(shown_).width() + trailingPad)), 28};
}

void ExportProgressPill::queueChanged() {
    // shown_ has to be renewed first, because sizeHint measures it.
    shown_ = status(queue_);
    setFixedSize(sizeHint());
    // An emptied queue shrinks the pill to nothing, so its popup must not stay behind.
    if (queue_.items().empty() && open_) setOpen(false);
    update();
}

// Looked up in the popup on each call, so no second pointer can outlive the list; null while
// closed.
ExportList* ExportProgressPill::list() const { return popup_ ? popup_->findChild<ExportList*>() : nullptr; }

QWidget* ExportProgressPill::popup() const { return popup_; }

void ExportProgressPill::setOpen(bool open) {
    // Also ends the round trip: a call that finds the state already set changes nothing and arms
    // no timer.
    if (open == open_) return;
    open_ = open;
    queue_.holdOpen = open_;
    if (open_) {
        auto* frame = new QFrame(this, Qt::Popup);
        // Closing the popup deletes it, and that deletion sends the destroyed signal connected
        // below. This is how a click outside gets back to open_.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ExportList(queue_, frame));
        popup_ = frame;
        // Closing the popup (a click outside, Escape) closes the list. By the time it says it is destroyed
        // it is no longer a frame, so the pointer to it is let go first, never read.
        connect(frame, &QObject::destroyed, this, [this] {
            // With the pointer cleared, setOpen(false) skips closing the frame and only brings the
            // state, the queue and the paint up to date.
            popup_.clear();
            setOpen(false);
        });
        // Sized before it is placed, since the position uses its width. A pill of 168 and a frame
        // of 300 give (168 - 6 - 300) / 2 = -69, which centres the frame under the capsule, 4
        // points below it.
        frame->adjustSize();
        frame->move(mapToGlobal(QPoint((width() - static_cast<int>(trailingPad) - frame->width()) / 2, height() + 4)));
        frame->show();
    } else {
        if (popup_) {
            // A local copy, because popup_ is cleared before the frame is closed.
            QFrame* frame = popup_;
            popup_.clear();
            frame->disconnect(this);  // it is deleted later, perhaps after the pill
            frame->close();
        }
        // Reached however the popup was closed, and after holdOpen has been set to false. A busy
        // queue is left without a timer here.
        if (!queue_.isBusy()) queue_.armClearTimer();
    }
    update();
}

void ExportProgressPill::paintEvent(QPaintEvent*) {
    if (queue_.items().empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The capsule stops short of the trailing space, and half its height as radius makes the ends
    // full semicircles.
    const QRectF capsule(0, 0, width() - trailingPad, height());
    QPainterPath shape;
    shape.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(shape, hoverBlend(Palette::fieldColor(), Palette::inkColor(Palette::current().hoverAlpha)));

    const PillLayout parts = measure(shown_);
    // x walks through the parts with the same margin of 11 and gaps of 8 that PillLayout::width
    // adds up; a change to one needs the other, or the last part is cut off.
    double x = 11;
    const double mid = capsule.height() / 2;
    if (shown_.kind == Status::Kind::running) {
        QPainterPath track;
        track.addRoundedRect(QRectF(x, mid - 2, barWidth, 4), 2, 2);
        painter.fillPath(track, Palette::inkColor(0.12));
        QPainterPath fill;
        // At least 4 wide, twice the corner radius, so the fill is a round dot at progress 0
        // instead of a squashed sliver.
        fill.addRoundedRect(QRectF(x, mid - 2, std::max(4.0, barWidth * shown_.progress), 4), 2, 2);
        painter.fillPath(fill, Palette::accentColor());
        x += barWidth + 8;
        painter.setFont(numberFont());
        painter.setPen(Palette::textColor());
        // The extra point gives the text slack over its measured width, so rounding does not clip
        // the last character.
        painter.drawText(QRectF(x, 0, parts.text + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter, shown_.text);
        x += parts.text + 8;
    } else if (shown_.kind != Status::Kind::none) {
        const QSizeF frame = Glyph::frameSize(statusSymbol(shown_.kind), 11.5);
        Glyph::paint(painter, QRectF(x, mid - frame.height() / 2, frame.width(), frame.height()), statusSymbol(shown_.kind),
                     11.5, QFont::Normal, shown_.kind == Status::Kind::failed ? failedColor : doneColor);
        x += frame.width() + 8;
        painter.setFont(wordFont());
        painter.setPen(Palette::textColor());
        painter.drawText(QRectF(x, 0, parts.text + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter, shown_.text);
        x += parts.text + 8;
    }
    // With no status before it, the count starts at the left margin, since x is still 11.
    if (!shown_.waiting.isEmpty()) {
        painter.setFont(numberFont());
        painter.setPen(Palette::textDimColor());
        painter.drawText(QRectF(x, 0, parts.waiting + 1, capsule.height()), Qt::AlignLeft | Qt::AlignVCenter, shown_.waiting);
    }
}

}  // namespace lumivane
