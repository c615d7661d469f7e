/*
 * Shows the export queue as a column of rows with a "Clear Finished" button below them. Both of
 * the queue's signals lead to ExportList::follow, which drops rows whose items have gone, has the
 * remaining rows restate themselves and inserts rows for new items, matching by id. A row compares
 * the new state with what it last showed and reports whether its height changed; the list resizes
 * itself and its window just when a row came, went or changed height, or the clear button appeared
 * or vanished. Clicks go back to the queue, whose signals bring the change round again, so widgets
 * that may be in the middle of a click are deleted later.
 */
#include "app/export/ExportList.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/export/ExportProgressPill.h"
#include "platform/files/FileReveal.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Hairline.h"
#include "settings/IconButton.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

using Kind = ExportQueue::Status::Kind;

constexpr double listWidth = 300;
const QColor failedColor(255, 122, 107);
const QColor doneColor(61, 220, 151);

QFont nameFont() { return interfaceFont(11.5, QFont::Medium); }
QFont detailFont() { return interfaceFont(10); }

// The detail text broken into at most two lines of `width`, the second cut short when it overflows.
QStringList detailLines(const QString& text, double width) {
    QStringList lines;
    QTextLayout layout(text, detailFont());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The second line is elided from the whole remaining text, not from its own part alone, so
        // the ellipsis appears when words would have run on to a third line.
        if (lines.size() == 1) {
            lines.append(QFontMetricsF(detailFont()).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // The layout leaves the space at the break on the first line; trimming drops it.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

// One export: its status icon, its file name and detail line, the line under it, and its action button
// as a child. The row stands for one item for as long as the list has it; `restate` brings it up to the
// item's present state, and a new action button is made only when the state calls for another action.
class ExportListRow : public QWidget {
public:
    // Left margin 12, icon 16 and gap 10, so the text starts at 38.
    static constexpr double textLeft = 12 + 16 + 10;
    // 300 - 38 - 8 - 22 - 10 - 12 leaves 210 for text. The 22 is the action button and the last 12
    // the right margin, which restate uses again to place the button.
    static constexpr double textWidth = listWidth - textLeft - 8 - 22 - 10 - 12;

    ExportListRow(ExportQueue& queue, const ExportQueue::Item& item, double progress, QWidget* parent)
        : QWidget(parent), queue_(queue), id_(item.id), url_(item.url),
          name_(QString::fromStdString(item.url.filename().string())) {
        setFixedWidth(static_cast<int>(listWidth));
        restate(item, progress);
    }

    const Uuid& id() const { return id_; }
    const QString& name() const { return name_; }
    const QString& detail() const { return detail_; }
    IconButton* button() const { return button_; }

    // Shows the item as it stands; true when the row's height changed with it.
    bool restate(const ExportQueue::Item& item, double progress) {
        // Progress counts for a running item alone. Rows in other states see 0 each time, so a
        // progress step finds them unchanged and they return without a repaint.
        const Kind kind = item.status.kind;
        const double shownProgress = kind == Kind::running ? progress : 0;
        QString detail = ExportList::detailLine(item, shownProgress);
        if (stated_ && kind == kind_ && shownProgress == progress_ && detail == detail_) return false;
        // Compared before kind_ is overwritten. A new row compares with no action instead: kind_
        // starts as waiting, whose action is cancel, so a new waiting row would otherwise get no
        // button. Going from waiting to running keeps the same cancel button, and with it a press
        // in progress.
        const bool actionChanged = stated_ ? action(kind) != action(kind_) : action(kind) != Action::none;
        stated_ = true;
        kind_ = kind;
        progress_ = shownProgress;
        if (detail != detail_) {
            detail_ = std::move(detail);
            lines_ = detailLines(detail_, textWidth);
        }
        // Name, a gap of 2 and the detail lines. paintEvent adds up the same height to centre the
        // text, so the two must change together.
        const double text = QFontMetricsF(nameFont()).height() + 2 + lines_.size() * QFontMetricsF(detailFont()).height();
        // Text 40.2 high gives ceil(56.2) = 57, plus 1 for the line, so 58; short text is held at
        // 46 + 1.
        const int height = static_cast<int>(std::max(46.0, std::ceil(text + 16))) + 1;  // and the line under it
        const bool resized = height != this->height();
        if (resized) setFixedHeight(height);
        if (actionChanged) makeButton();
        // Moved even when the button is kept, since a second detail line shifts the row's middle.
        // At height 58 its top is at 17.
        if (button_) button_->move(static_cast<int>(listWidth - 12 - 22), (height - 1 - 22) / 2);
        update();
        return resized;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Hairline::color(false));
        painter.setRenderHint(QPainter::Antialiasing);
        // The bottom pixel belongs to the hairline and is left out of the centring.
        const double mid = (height() - 1) / 2.0;
        const QRectF icon(12, mid - 8, 16, 16);
        switch (kind_) {
            case Kind::waiting: Glyph::paint(painter, icon, "clock", 12, QFont::Normal, Palette::textDimColor()); break;
            case Kind::running: {
                painter.setPen(QPen(Palette::inkColor(0.15), 2));
                painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
                painter.setPen(QPen(Palette::accentColor(), 2, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. 90 *
                // 16 starts at the top and a negative span runs clockwise: progress 0.25 gives
                // -1440, a quarter turn.
                painter.drawArc(icon.adjusted(2, 2, -2, -2), 90 * 16, -static_cast<int>(std::lround(360 * 16 * progress_)));
                break;
            }
            case Kind::done: Glyph::paint(painter, icon, "checkmark.circle.fill", 12, QFont::Normal, doneColor); break;
            case Kind::cancelled: Glyph::paint(painter, icon, "xmark.circle", 12, QFont::Normal, Palette::textFaintColor()); break;
            case Kind::failed:
                Glyph::paint(painter, icon, "exclamationmark.triangle.fill", 12, QFont::Normal, failedColor);
                break;
        }
        const QFontMetricsF nameMetrics(nameFont()), detailMetrics(detailFont());
        const double total = nameMetrics.height() + 2 + lines_.size() * detailMetrics.height();
        double y = mid - total / 2;
        painter.setFont(nameFont());
        painter.setPen(Palette::textColor());
        // Eliding in the middle keeps both the start of the name and its extension readable.
        painter.drawText(QRectF(textLeft, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         nameMetrics.elidedText(name_, Qt::ElideMiddle, textWidth));
        y += nameMetrics.height() + 2;
        painter.setFont(detailFont());
        painter.setPen(Palette::textFaintColor());
        for (const QString& line : lines_) {
            painter.drawText(QRectF(textLeft, y, textWidth, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += detailMetrics.height();
        }
    }

private:
    enum class Action { none, cancel, reveal };
    // Waiting and running share one action, which is what lets restate keep the button between
    // them. Failed and cancelled exports have none.
    static Action action(Kind kind) {
        switch (kind) {
            case Kind::waiting:
            case Kind::running: return Action::cancel;
            case Kind::done: return Action::reveal;
            default: return Action::none;
        }
    }

    // The button for the row's action now. The one it replaces goes at the next turn: it may be the one
    // whose click brought us here.
    void makeButton() {
        if (button_) {
            // Hidden at once, because deleteLater leaves it on screen until control returns to the
            // event loop.
            button_->hide();
            button_->deleteLater();
            button_ = nullptr;
        }
        switch (action(kind_)) {
            case Action::reveal:
                // The handler holds its own copy of the path and does not reach into the row.
                button_ = new IconButton(QStringLiteral("magnifyingglass"), 22, QStringLiteral("Show in File Manager"),
                                         [url = url_] { FileReveal::reveal(url); }, this);
                break;
            case Action::cancel:
                // The id is copied too. cancel may change the queue and so lead back into restate
                // while this click is still being handled.
                button_ = new IconButton(QStringLiteral("xmark"), 22, QStringLiteral("Cancel"),
                                         [queue = &queue_, id = id_] { queue->cancel(id); }, this);
                break;
            case Action::none: return;
        }
        button_->setObjectName(QStringLiteral("rowAction"));
        // A child made after its parent is already on screen stays hidden until it is shown
        // explicitly.
        button_->show();
    }

    // Held by reference, so the queue must outlive the row.
    ExportQueue& queue_;
    Uuid id_;
    std::filesystem::path url_;
    QString name_;
    QString detail_;
    bool stated_ = false;  // restated once
    Kind kind_ = Kind::waiting;
    double progress_ = 0;
    QStringList lines_;
    IconButton* button_ = nullptr;
};

namespace {

// "Clear Finished": plain text that washes nothing, dim.
class TextButton : public QPushButton {
public:
    TextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(interfaceFont(11.5, QFont::Medium));
        // The extra 24 in each direction is a margin of 12 on every side, which enlarges the area
        // that takes the click.
        const QSizeF size = QFontMetricsF(font()).size(Qt::TextSingleLine, text);
        setFixedSize(static_cast<int>(std::ceil(size.width() + 24)), static_cast<int>(std::ceil(size.height() + 24)));
    }

protected:
    // Painting the text alone replaces the style's button, so there is no background, pressed look
    // or focus frame.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Palette::textDimColor());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

QString ExportList::detailLine(const ExportQueue::Item& item, double progress) {
    // A failure's message replaces the format and state altogether; it is the text most likely to
    // need the second line.
    if (item.status.kind == Kind::failed) return QString::fromStdString(item.status.message);
    QString text;
    if (item.settings.format == ExportSettings::Format::wav) {
        text = QStringLiteral("WAV");
    } else {
        // The height comes from the export settings applied to the item's project, and its
        // fraction is cut off: 1080.0 reads "1080p". WAV skips this step.
        const double height = item.settings.outputSize(item.project).second;
        text = (item.settings.codec == ExportSettings::Codec::hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264")) +
               QStringLiteral(" \u00B7 ") + QString::number(static_cast<long long>(height)) + QStringLiteral("p");
    }
    switch (item.status.kind) {
        case Kind::waiting: return text + QStringLiteral(" \u00B7 waiting");
        case Kind::running: return text + QStringLiteral(" \u00B7 ") + ExportProgressPill::percent(progress);
        case Kind::done: return text + QStringLiteral(" \u00B7 done");
        case Kind::cancelled: return text + QStringLiteral(" \u00B7 cancelled");
        // Already answered at the top; listed so that the switch names every kind without a
        // default.
        case Kind::failed: break;
    }
    return text;
}

ExportList::ExportList(ExportQueue& queue, QWidget* parent) : QWidget(parent), queue_(queue) {
    setObjectName(QStringLiteral("exportList"));
    setFixedWidth(static_cast<int>(listWidth));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The layout holds the list at its size hint, so its height follows the rows put into it.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    auto* clear = new TextButton(QStringLiteral("Clear Finished"), this);
    connect(clear, &QPushButton::clicked, this, [this] { queue_.clearFinished(); });
    // The button stays the last entry in the layout, which lets follow use a row's index as its
    // layout index.
    layout_->addWidget(clear, 0, Qt::AlignLeft);
    clear->hide();
    clear_ = clear;
    // Items and progress share one slot: follow compares everything anyway, and unchanged rows
    // cost no repaint.
    connect(&queue_, &ExportQueue::itemsChanged, this, &ExportList::follow);
    connect(&queue_, &ExportQueue::progressChanged, this, &ExportList::follow);
    follow();
}

// Rows and button are child widgets that QWidget's destructor deletes; the pointers in rows_ own
// nothing.
ExportList::~ExportList() = default;

void ExportList::follow() {
    const std::vector<ExportQueue::Item>& items = queue_.items();
    bool resized = false;
    // Rows of items that have left the queue go at the next turn: a row's button may be the one whose
    // click brought us here.
    std::erase_if(rows_, [&](ExportListRow* row) {
        const bool gone = std::none_of(items.begin(), items.end(), [row](const ExportQueue::Item& item) { return item.id == row->id(); });
        if (gone) {
            // Taken out of the layout now, not at deletion, so that the layout's indices agree
            // with rows_ when new rows go in below.
            layout_->removeWidget(row);
            row->hide();
            row->deleteLater();
            resized = true;
        }
        return gone;
    });
    // The queue keeps its items in the order they came, so what is left of the rows is in its order: a
    // row is either its item's, or a new item's goes in before it.
    bool anyFinished = false;
    // Rows A, B, C with items B, C, D: A has been dropped above, B and C match at 0 and 1 and are
    // restated, and D finds no row at 2 and is inserted there.
    for (std::size_t index = 0; index < items.size(); ++index) {
        const ExportQueue::Item& item = items[index];
        anyFinished = anyFinished || item.status.finished();
        if (index < rows_.size() && rows_[index]->id() == item.id) {
            // restate stands on the left so that it runs for every row; after `resized ||` it
            // would be skipped once an earlier row had changed height.
            resized = rows_[index]->restate(item, queue_.progress()) || resized;
            continue;
        }
        auto* row = new ExportListRow(queue_, item, queue_.progress(), this);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), row);
        layout_->insertWidget(static_cast<int>(index), row);
        resized = true;
    }
    // isHidden reads the button's own flag. isVisible would also be false while the popover itself
    // is not yet shown, and the button would count as changed on each call.
    if (clear_->isHidden() == anyFinished) {
        clear_->setVisible(anyFinished);
        resized = true;
    }
    if (!resized) return;
    adjustSize();
    // The surrounding window does not shrink or grow with its child by itself. A list without a
    // parent is its own window and is already adjusted.
    if (window() != this) window()->adjustSize();
}

QStringList ExportList::rowTexts() const {
    QStringList texts;
    for (const ExportListRow* row : rows_) texts.append(row->name() + QStringLiteral(" | ") + row->detail());
    return texts;
}

QWidget* ExportList::clearButton() const { return clear_->isHidden() ? nullptr : clear_; }

// Null both for an index outside the rows and for a row whose state has no action.
QWidget* ExportList::actionButton(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row)]->button();
}

void ExportList::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Palette::panelColor()); }

}  // namespace lumivane
