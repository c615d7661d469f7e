/*
 * Shows the current fade shape on a button and offers the four shapes in a popup menu. A click
 * runs `open`, which has `makeMenu` build a fresh menu and passes the chosen shape to `onPick_`. A
 * pick does not touch `selection_`: the button shows the new shape once its owner calls `set`. The
 * button face is drawn by CurveGlyph and the menu pictures by `drawCurve`, both from the levels of
 * `CurveGlyph::level`.
 */
#include "inspector/CurveMenu.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

#include "inspector/CurveGlyph.h"
#include "settings/ActionItem.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr FadeCurve shapes[] = {FadeCurve::linear, FadeCurve::easeIn, FadeCurve::easeOut, FadeCurve::smooth};

// The 22 × 13 picture of a shape for a menu item, sharp at the screen's pixel ratio.
QIcon curveIcon(FadeCurve curve, bool rising, const QColor& color, double ratio) {
    // Sized in device pixels and rounded up so that no edge is cut: at a ratio of 1.5 this is 33 ×
    // 20 (from 19.5). With the ratio set on the pixmap, the drawing below stays in 22 × 13 units.
    QPixmap pixmap(QSize(static_cast<int>(std::ceil(22 * ratio)), static_cast<int>(std::ceil(13 * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    CurveMenu::drawCurve(painter, curve, rising, color, QRectF(0, 0, 22, 13));
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

CurveMenu::CurveMenu(FadeCurve selection, bool rising, bool active, Pick onPick, QWidget* parent)
    : ChromeButton([this] { open(); }, parent), selection_(selection), rising_(rising), active_(active),
      onPick_(std::move(onPick)) {
    setFixedSize(48, 26);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(name(selection_));
}

// Changes what is shown without calling `onPick_`, so refreshing the button from the project does
// not count as a pick. Equal values return early and cause no repaint.
void CurveMenu::set(FadeCurve selection, bool active) {
    if (selection == selection_ && active == active_) return;
    selection_ = selection;
    active_ = active;
    setToolTip(name(selection_));
    update();
}

QString CurveMenu::name(FadeCurve curve) {
    switch (curve) {
        case FadeCurve::linear: return "Linear";
        case FadeCurve::easeIn: return "Exponential";
        case FadeCurve::easeOut: return "Logarithmic";
        case FadeCurve::smooth: return "S-Curve";
    }
    return "Linear";
}

void CurveMenu::drawCurve(QPainter& painter, FadeCurve curve, bool rising, const QColor& color, const QRectF& rect) {
    constexpr int points = 25;
    QPainterPath path;
    for (int i = 0; i < points; ++i) {
        const double t = static_cast<double>(i) / (points - 1);
        // In a 22 × 13 rectangle a rising linear shape runs from (1.5, 11.5) to (20.5, 1.5), which
        // leaves room for the pen's width and round caps.
        const double v = CurveGlyph::level(curve, rising ? t : 1 - t);
        // Drawn with y down: the level rises towards the top.
        const QPointF at(rect.left() + 1.5 + t * (rect.width() - 3), rect.bottom() - 1.5 - v * (rect.height() - 3));
        if (i == 0) path.moveTo(at);
        else path.lineTo(at);
    }
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color.isValid() ? color : QColor(Qt::black), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}

CurveMenu::Made CurveMenu::makeMenu(FadeCurve chosen, bool rising, Pick pick) {
    Made made;
    made.menu = new QMenu;
    const double ratio = made.menu->devicePixelRatioF();
    const QColor ink = made.menu->palette().color(QPalette::WindowText);
    for (const FadeCurve shape : shapes) {
        // Each item holds its own copy of `pick`, because the menu is used after this function and
        // its caller have returned.
        auto* item = new ActionItem(name(shape), true, shape == chosen, [pick, shape] { if (pick) pick(shape); },
                                    made.menu);
        item->setCheckable(true);
        item->setChecked(shape == chosen);
        item->setIcon(curveIcon(shape, rising, ink, ratio));
        item->setIconVisibleInMenu(true);
        made.menu->addAction(item);
        if (shape == chosen) made.marked = item;
    }
    return made;
}

void CurveMenu::open() {
    // The pick may change the project, which can replace this button: it holds only what it needs.
    QPointer<CurveMenu> self(this);
    const Made made = makeMenu(selection_, rising_, [self](FadeCurve curve) {
        if (self && self->onPick_) self->onPick_(curve);
    });
    made.menu->setAttribute(Qt::WA_DeleteOnClose);
    // WA_DeleteOnClose acts only on a close, and a menu can also go away by being hidden. The
    // deletion is deferred to the event loop, since the menu hides before the picked item's
    // handler has run.
    connect(made.menu, &QMenu::aboutToHide, made.menu, &QObject::deleteLater);
    // `popup` returns at once, so from here on the menu outlives `made` and deletes itself.
    made.menu->popup(QCursor::pos(), made.marked);
}

QSize CurveMenu::sizeHint() const { return {48, 26}; }

void CurveMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, 48, 26);
    QPainterPath back;
    back.addRoundedRect(bounds, 7, 7);
    painter.fillPath(back, hoverBlend(Palette::fieldColor(), Palette::inkColor(Palette::current().hoverAlpha)));
    if (keyboardFocus()) painter.strokePath(back, QPen(Palette::accentColor(), 1));
    const QSizeF chevron = Glyph::frameSize("chevron.down", 7.5);
    const double total = 20 + 5 + chevron.width();
    // Centres the shape, the gap of 5 and the chevron as one group: a chevron 8 wide gives a total
    // of 33 and a left edge of 7.5, with the chevron starting at 32.5.
    const double left = (bounds.width() - total) / 2;
    CurveGlyph glyph{selection_, rising_, active_ ? Palette::accentColor() : Palette::textDimColor()};
    glyph.paint(painter, QRectF(left, (bounds.height() - 12) / 2, 20, 12));
    Glyph::paint(painter, QRectF(QPointF(left + 25, 0), QSizeF(chevron.width(), bounds.height())), "chevron.down", 7.5,
                 QFont::Bold, Palette::textDimColor());
}

}  // namespace lumivane
