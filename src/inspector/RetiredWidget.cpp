/*
 * Removes rows from a layout and softens their coming and going with short fades. A leaving row is
 * retired at once and a picture of it fades in its place; an arriving row stays live under a cover
 * that clears. Both helpers run their own animation and delete themselves when it ends, so callers
 * keep no pointer to them.
 */
#include "inspector/RetiredWidget.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "settings/Palette.h"

namespace lumivane {

namespace {

// The parent owns the animation, so a widget deleted in mid-fade takes its animation with it.
QVariantAnimation* rowFade(QObject* parent, double from, double to) {
    auto* animation = new QVariantAnimation(parent);
    animation->setDuration(rowFadeMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

}  // namespace

void retireWidget(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
    widget->deleteLater();
}

void fadeInWidget(QWidget* widget) {
    if (!widget || !widget->isVisible()) return;
    (new FadingCover(widget))->show();
}

void retireWidgetFading(QWidget* widget) {
    if (!widget) return;
    QWidget* parent = widget->parentWidget();
    auto* column = parent ? qobject_cast<QBoxLayout*>(parent->layout()) : nullptr;
    // The picture takes the row's place by index, which needs a box layout, and an empty or hidden
    // row has nothing to picture.
    if (!column || !widget->isVisible() || widget->size().isEmpty()) {
        retireWidget(widget);
        return;
    }
    auto* picture = new FadingPicture(widget->grab(), parent);
    picture->setFixedSize(widget->size());
    // Insert before retiring: once the row has left the layout, indexOf would give -1 and the
    // place would be lost.
    column->insertWidget(column->indexOf(widget), picture);
    retireWidget(widget);
    picture->show();
}

FadingPicture::FadingPicture(QPixmap picture, QWidget* parent)
    : QWidget(parent), picture_(std::move(picture)), fade_(rowFade(this, 1.0, 0.0)) {
    setObjectName(QStringLiteral("fadingPicture"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    // The sender is a child of this picture, so the deferred deletion in retireWidget keeps both
    // alive until the signal has returned.
    connect(fade_, &QVariantAnimation::finished, this, [this] { retireWidget(this); });
    fade_->start();
}

void FadingPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(QPointF(0, 0), picture_);
}

FadingCover::FadingCover(QWidget* row) : QWidget(row) {
    setObjectName(QStringLiteral("fadingCover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(row->rect());
    raise();
    row->installEventFilter(this);
    QVariantAnimation* fade = rowFade(this, 0.0, 1.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toDouble();
        update();
    });
    connect(fade, &QVariantAnimation::finished, this, &QObject::deleteLater);
    fade->start();
}

bool FadingCover::eventFilter(QObject* watched, QEvent* event) {
    // The cover is in no layout, so it has to follow the row's size itself.
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // A child added later would be stacked above the cover and show at full strength during the
    // fade.
    if (watched == parent() && event->type() == QEvent::ChildAdded) raise();
    return QWidget::eventFilter(watched, event);
}

void FadingCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor cover = Palette::panelColor();
    // Scales the panel colour's own alpha: at opacity 0.25 an opaque panel colour covers at 0.75.
    cover.setAlphaF(cover.alphaF() * float(1 - opacity_));
    painter.fillRect(rect(), cover);
}

}  // namespace lumivane
