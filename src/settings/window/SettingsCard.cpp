/*
 * Provides the rounded panel behind settings rows, with free functions for its fill, for fading a
 * widget and for building a scrolling tab. Other widgets can draw the same background through
 * paintCardFill. It opens a painter on the widget it is given, so it belongs inside that widget's
 * paintEvent.
 */
#include "settings/window/SettingsCard.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "settings/Palette.h"
#include "settings/ThemedScrollBars.h"

namespace lumivane {

SettingsCard::SettingsCard(double radius, bool outlined, QWidget* parent)
    : QWidget(parent), radius_(radius), outlined_(outlined), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
}

QVBoxLayout* addScrollingColumn(QWidget& tab, const QMargins& margins, int spacing) {
    auto* outer = new QVBoxLayout(&tab);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    themeScrollBars(*scroll);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(margins);
    column->setSpacing(spacing);
    return column;
}

void paintCardFill(QWidget& widget, double radius) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::fieldColor());
    painter.drawRoundedRect(QRectF(widget.rect()), radius, radius);
}

void setActiveOrFaded(QWidget& widget, bool on) {
    widget.setEnabled(on);
    if (on) {
        widget.setGraphicsEffect(nullptr);
        return;
    }
    // setGraphicsEffect takes ownership and deletes the effect it replaces, so repeated calls do
    // not pile up effects.
    auto* faded = new QGraphicsOpacityEffect(&widget);
    faded->setOpacity(0.4);
    widget.setGraphicsEffect(faded);
}

void SettingsCard::paintEvent(QPaintEvent*) {
    // The fill's painter has ended when this returns, so a second one may be opened for the
    // outline.
    paintCardFill(*this, radius_);
    if (outlined_) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::inkColor(Palette::current().strokeAlpha), 1));
        // A 1-wide pen straddles its path, so moving the path in by 0.5 keeps the whole line
        // inside the widget. The radius shrinks by the same 0.5 (10 becomes 9.5) to follow the
        // fill's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
    }
}

}  // namespace lumivane
