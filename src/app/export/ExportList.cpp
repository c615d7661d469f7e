#include "app/export/ExportList.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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
        if (lines.size() == 1) {
            lines.append(QFontMetricsF(detailFont()).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// One export: its status icon, its file name and detail line; the action button is a child.
class Row : public QWidget {
public:
    static constexpr double textLeft = 12 + 16 + 10;
    static constexpr double textWidth = listWidth - textLeft - 8 - 22 - 10 - 12;

    Row(const ExportQueue::Item& item, double progress, QWidget* parent)
        : QWidget(parent),
          name_(QString::fromStdString(item.url.filename().string())),
          detail_(ExportList::detailLine(item, progress)),
          kind_(item.status.kind),
          progress_(progress) {
        lines_ = detailLines(detail_, textWidth);
        const double height = QFontMetricsF(nameFont()).height() + 2 + lines_.size() * QFontMetricsF(detailFont()).height();
        setFixedSize(static_cast<int>(listWidth), static_cast<int>(std::max(46.0, std::ceil(height + 16))));
    }
    QString name_;
    QString detail_;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double mid = height() / 2.0;
        const QRectF icon(12, mid - 8, 16, 16);
        switch (kind_) {
            case Kind::waiting: Glyph::paint(painter, icon, "clock", 12, QFont::Normal, Palette::textDimColor()); break;
            case Kind::running: {
                painter.setPen(QPen(Palette::inkColor(0.15), 2));
                painter.drawEllipse(icon.adjusted(2, 2, -2, -2));
                painter.setPen(QPen(Palette::accentColor(), 2, Qt::SolidLine, Qt::RoundCap));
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
    Kind kind_;
    double progress_;
    QStringList lines_;
};

// "Clear Finished": plain text that washes nothing, dim.
class TextButton : public QPushButton {
public:
    TextButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setFont(interfaceFont(11.5, QFont::Medium));
        const QSizeF size = QFontMetricsF(font()).size(Qt::TextSingleLine, text);
        setFixedSize(static_cast<int>(std::ceil(size.width() + 24)), static_cast<int>(std::ceil(size.height() + 24)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(Palette::textDimColor());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

}  // namespace

QString ExportList::detailLine(const ExportQueue::Item& item, double progress) {
    if (item.status.kind == Kind::failed) return QString::fromStdString(item.status.message);
    QString text;
    if (item.settings.format == ExportSettings::Format::wav) {
        text = QStringLiteral("WAV");
    } else {
        const double height = item.settings.outputSize(item.project).second;
        text = (item.settings.codec == ExportSettings::Codec::hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264")) +
               QStringLiteral(" \u00B7 ") + QString::number(static_cast<long long>(height)) + QStringLiteral("p");
    }
    switch (item.status.kind) {
        case Kind::waiting: return text + QStringLiteral(" \u00B7 waiting");
        case Kind::running: return text + QStringLiteral(" \u00B7 ") + ExportProgressPill::percent(progress);
        case Kind::done: return text + QStringLiteral(" \u00B7 done");
        case Kind::cancelled: return text + QStringLiteral(" \u00B7 cancelled");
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
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    connect(&queue_, &ExportQueue::itemsChanged, this, &ExportList::rebuild);
    connect(&queue_, &ExportQueue::progressChanged, this, &ExportList::rebuild);
    rebuild();
}

void ExportList::rebuild() {
    // Old rows go at the next turn: a row's button may be the one whose click brought us here.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    rows_.clear();
    clear_ = nullptr;
    bool anyFinished = false;
    for (const ExportQueue::Item& item : queue_.items()) {
        auto* row = new Row(item, queue_.progress(), this);
        const Kind kind = item.status.kind;
        anyFinished = anyFinished || item.status.finished();
        if (kind == Kind::done || kind == Kind::waiting || kind == Kind::running) {
            IconButton* button = nullptr;
            if (kind == Kind::done)
                button = new IconButton(QStringLiteral("magnifyingglass"), 22, QStringLiteral("Show in File Manager"),
                                        [url = item.url] { FileReveal::reveal(url); }, row);
            else
                button = new IconButton(QStringLiteral("xmark"), 22, QStringLiteral("Cancel"),
                                        [this, id = item.id] { queue_.cancel(id); }, row);
            button->setObjectName(QStringLiteral("rowAction"));
            button->move(static_cast<int>(listWidth - 12 - 22), (row->height() - 22) / 2);
        }
        layout_->addWidget(row);
        layout_->addWidget(new Hairline(false, false, this));
        rows_.push_back(row);
    }
    if (anyFinished) {
        auto* button = new TextButton(QStringLiteral("Clear Finished"), this);
        connect(button, &QPushButton::clicked, this, [this] { queue_.clearFinished(); });
        layout_->addWidget(button, 0, Qt::AlignLeft);
        clear_ = button;
    }
    adjustSize();
    if (window() != this) window()->adjustSize();
}

QStringList ExportList::rowTexts() const {
    QStringList texts;
    for (QWidget* widget : rows_) {
        auto* row = static_cast<Row*>(widget);
        texts.append(row->name_ + QStringLiteral(" | ") + row->detail_);
    }
    return texts;
}

QWidget* ExportList::actionButton(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row)]->findChild<QWidget*>(QStringLiteral("rowAction"));
}

void ExportList::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), Palette::panelColor()); }

}  // namespace lumivane
