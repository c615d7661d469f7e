#include "settings/Splitter.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <utility>

#include "settings/Hairline.h"
#include "settings/Palette.h"

namespace lumivane {

// The transparent strip that takes the pointer for the splitter.
class Splitter::HitArea : public QWidget {
public:
    explicit HitArea(Splitter& splitter) : splitter_(splitter) {
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("splitterHitArea"));
    }

protected:
    void enterEvent(QEnterEvent*) override { splitter_.pointerEntered(); }
    void leaveEvent(QEvent*) override { splitter_.pointerLeft(); }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) splitter_.pressed(inWindow(*event));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) splitter_.moved(inWindow(*event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) splitter_.released();
    }

private:
    // Where the pointer is in the window (as scenePosition() would say; synthetic events may not).
    QPointF inWindow(const QMouseEvent& event) const { return mapTo(window(), event.position()); }

    Splitter& splitter_;
};

Splitter::Splitter(bool vertical, std::function<void(double)> onDrag, QWidget* parent)
    : QWidget(parent), vertical_(vertical), onDrag_(std::move(onDrag)) {
    Hairline::shapeAsLine(*this, vertical_);
    hit_ = new HitArea(*this);
    placeHitArea();
}

Splitter::~Splitter() {
    if (watchedParent_) watchedParent_->removeEventFilter(this);
    delete hit_;  // a sibling: the parent would otherwise keep it
}

QColor Splitter::lineColor() const {
    return Palette::inkColor(dragging_ ? 0.45 : Palette::current().strokeAlpha);
}

void Splitter::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), lineColor());
}

bool Splitter::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        placeHitArea();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool Splitter::eventFilter(QObject* watched, QEvent* event) {
    // A panel added to the parent after the splitter stacks above it: raise the hit area again.
    if (watched == watchedParent_ && event->type() == QEvent::ChildAdded && hit_) hit_->raise();
    return QWidget::eventFilter(watched, event);
}

void Splitter::placeHitArea() {
    if (!hit_) return;
    QWidget* owner = parentWidget() ? parentWidget() : this;
    if (hit_->parentWidget() != owner) {
        if (watchedParent_) watchedParent_->removeEventFilter(this);
        hit_->setParent(owner);
        watchedParent_ = parentWidget();
        if (watchedParent_) watchedParent_->installEventFilter(this);
    }
    const int reach = hitThickness / 2;
    QRect area = owner == this ? rect() : geometry();
    area = vertical_ ? area.adjusted(-reach, 0, reach, 0) : area.adjusted(0, -reach, 0, reach);
    if (owner == this) area = area.intersected(rect());
    hit_->setGeometry(area);
    hit_->setVisible(!isHidden());
    hit_->raise();
}

void Splitter::setInert(bool inert) {
    inert_ = inert;
    if (hit_) hit_->setAttribute(Qt::WA_TransparentForMouseEvents, inert);
    if (!inert || !hovering_) return;
    hovering_ = false;
    dragging_ = false;
    pressed_ = false;
    if (hit_) hit_->unsetCursor();
    update();
}

void Splitter::pointerEntered() {
    if (inert()) return;
    hovering_ = true;
    hit_->setCursor(vertical_ ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void Splitter::pointerLeft() {
    if (!hovering_) return;
    hovering_ = false;
    hit_->unsetCursor();
}

void Splitter::pressed(QPointF windowPosition) {
    pressed_ = true;
    pressPosition_ = windowPosition;
}

void Splitter::moved(QPointF windowPosition) {
    if (!pressed_ || inert()) return;
    if (!dragging_) {
        const QPointF travel = windowPosition - pressPosition_;
        if (std::hypot(travel.x(), travel.y()) < 1) return;
        dragging_ = true;
        update();
    }
    if (onDrag_) onDrag_(vertical_ ? windowPosition.x() : windowPosition.y());
}

void Splitter::released() {
    pressed_ = false;
    if (!dragging_) return;
    dragging_ = false;
    update();
}

}  // namespace lumivane
