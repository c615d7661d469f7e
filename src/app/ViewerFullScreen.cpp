/*
 * Switches a window to the full-screen viewer and back. `enter` saves the window's state before it
 * changes anything, and `exit` puts it back; held_ ties the two together and is true only between
 * them. The cover is created on the first entry as a child of the central widget, then hidden and
 * shown again, and it follows its parent's size through an event filter.
 */
#include "app/ViewerFullScreen.h"

#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

#include "assistant/show/MagicAnchors.h"

namespace lumivane {

namespace {

// The empty name matches any name, so this is the first toolbar directly under the window, or null
// without one.
QToolBar* toolbarOf(QMainWindow& window) { return window.findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly); }

void setToolbarShown(QMainWindow& window, bool shown) {
    if (QToolBar* toolbar = toolbarOf(window)) toolbar->setVisible(shown);
}

}  // namespace

CoverView::CoverView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("viewerCover"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no background filled in, the middle that paintEvent leaves out lets the picture show
    // through.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

QRectF CoverView::inside() const {
    return QRectF(rect()).adjusted(ViewerFullScreen::margin, ViewerFullScreen::margin, -ViewerFullScreen::margin,
                                   -ViewerFullScreen::margin);
}

bool CoverView::eventFilter(QObject* watched, QEvent* event) {
    // A child added later would be stacked above the cover, so it is raised again. The event is
    // passed on, and the parent still handles it.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void CoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Points inside both shapes count as outside under this rule, which leaves the rounded
    // rectangle unpainted.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(rect()));
    path.addRoundedRect(inside(), ViewerFullScreen::cornerRadius, ViewerFullScreen::cornerRadius);
    painter.fillPath(path, Qt::black);
}

void ViewerFullScreen::enter(QMainWindow& window) {
    // A second entry would otherwise save the full-screen state over the one to return to.
    if (held_) return;
    // held_ stays false here, which sends `exit` down its matching branch that just shows the
    // toolbar.
    if (window.windowState() & Qt::WindowFullScreen) {
        setToolbarShown(window, false);
        return;
    }
    geometry_ = window.saveGeometry();
    states_ = window.windowState();
    const QToolBar* toolbar = toolbarOf(window);
    toolbarShown_ = toolbar ? toolbar->isVisible() : false;
    menuBarShown_ = window.menuWidget() ? window.menuWidget()->isVisible() : false;
    held_ = true;
    setToolbarShown(window, false);
    if (window.menuWidget()) window.menuWidget()->hide();
    window.showFullScreen();
    // The QPointer turns null if the cover is deleted with its parent; a new one is then made and
    // registered again.
    if (!cover_) {
        cover_ = new CoverView(window.centralWidget());
        // The picture fills the window now: the show and the overlay aim at it while it is up.
        MagicAnchors::put(QStringLiteral("viewer"), cover_);
    }
    cover_->setGeometry(window.centralWidget()->rect());
    cover_->show();
    cover_->raise();
}

void ViewerFullScreen::exit(QMainWindow& window) {
    if (!held_) {
        setToolbarShown(window, true);
        return;
    }
    if (cover_) cover_->hide();
    window.setWindowState(states_);
    // The saved geometry is for a normal window; a maximized one gets its size back from the state
    // set above.
    if (!(states_ & (Qt::WindowMaximized | Qt::WindowFullScreen))) window.restoreGeometry(geometry_);
    setToolbarShown(window, toolbarShown_);
    if (window.menuWidget()) window.menuWidget()->setVisible(menuBarShown_);
    // Cleared last, so the next entry saves afresh.
    held_ = false;
    geometry_.clear();
    states_ = {};
}

}  // namespace lumivane
