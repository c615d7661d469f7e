/*
 * Acts on the export sheet, side panel, theme, time display, menus and full-screen viewer, leaving
 * early when a switch or a part it needs is absent. The two plain functions act at once, while the
 * coroutines wait through the routine before they act on the model, the theme store or the hooks'
 * menu. The curve menu's check waits a second time, on MenuClosed, which turns the menu's closing
 * into a resumption of the chain. Widgets kept across a wait are held by QPointer, since they may
 * be destroyed meanwhile.
 */
#include "editor/launch/PanelChecks.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "editor/EditorModel.h"
#include "editor/launch/LaunchReport.h"
#include "editor/launch/LaunchRoutine.h"
#include "settings/AppTheme.h"
#include "settings/ThemeStore.h"

namespace lumivane {

namespace {

// A curve menu that nobody closes is closed after this long (offscreen and under a virtual display
// nobody can).
constexpr double curveMenuLimit = 10;

class MenuClosed {
public:
    MenuClosed(LaunchRoutine& routine, QMenu* menu) : routine_(routine), menu_(menu) {}
    // Resumes the routine once the menu has closed, closing it after the limit when nobody did.
    bool await_ready() const { return !menu_ || !menu_->isVisible(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Shared by both handlers, and it outlives this object: after the close has resumed the
        // coroutine, deleteLater() fires destroyed too, and that second call must stop at the flag
        // before it uses `this` or resumes the handle again.
        auto resumed = std::make_shared<bool>(false);
        auto resume = [this, waiting, resumed] {
            if (*resumed) return;
            *resumed = true;
            routine_.resumeSoon(waiting);
        };
        QObject::connect(menu_, &QMenu::aboutToHide, &routine_, resume);
        // Covers a menu destroyed without hiding first, which would otherwise leave the chain
        // suspended.
        QObject::connect(menu_, &QObject::destroyed, &routine_, resume);
        const int limit = static_cast<int>(routine_.scaled(curveMenuLimit) * 1000);
        // The menu is the timer's context, so the limit lapses if the menu is destroyed first.
        // Closing it here emits aboutToHide and so takes the same path as a close by hand.
        QTimer::singleShot(limit, menu_, [menu = menu_] { menu->close(); });
    }
    void await_resume() const {}

private:
    LaunchRoutine& routine_;
    QPointer<QMenu> menu_;
};

}  // namespace

void showExportCheck(LaunchRoutine& routine) {
    if (routine.arguments().has("--show-export")) routine.model().setShowExport(true);
}

void showAgentsCheck(LaunchRoutine& routine) {
    if (routine.arguments().has("--show-agents")) routine.model().setShowAgents(true);
}

LaunchTask switchThemeCheck(LaunchRoutine& routine) {
    const auto name = routine.arguments().value("--switch-theme");
    if (!name) co_return;
    const auto theme = appThemeFromRaw(*name);
    // An unknown name leaves before the wait, so it costs the chain no time.
    if (!theme) co_return;
    co_await routine.sleep(2);
    routine.themes().setTheme(*theme);
}

QPointF mediaMenuPoint(const QRectF& list, const std::string& place) {
    // For a list at left 20, top 100, 200 wide and 300 high, "header" gives (80, 78) and any other
    // place gives (120, 370).
    if (place == "header") return {list.left() + 60, list.top() - 22};
    return {list.center().x(), list.bottom() - 30};
}

LaunchTask mediaMenuCheck(LaunchRoutine& routine) {
    const auto place = routine.arguments().value("--media-menu");
    if (!place || !routine.hooks().anchorFrame) co_return;
    const auto list = routine.hooks().anchorFrame(QStringLiteral("libraryList"));
    if (!list) co_return;
    QPointer<QWidget> window = routine.mainWindow();
    if (!window) co_return;
    co_await routine.sleep(2);
    const QPointF point = mediaMenuPoint(*list, *place);
    // Delivered from the event loop; the chain goes on meanwhile.
    QTimer::singleShot(0, &routine, [window, point] {
        // The window may have gone during the wait or before this timer fires, and a widget
        // without a native window has no handle to send to.
        if (!window || !window->windowHandle()) return;
        QMouseEvent press(QEvent::MouseButtonPress, point, point, window->mapToGlobal(point), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window->windowHandle(), &press);
    });
}

LaunchTask toggleTimeCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--toggle-time")) co_return;
    EditorModel& model = routine.model();
    ThemeStore& themes = routine.themes();
    // The number of passes is even, so a run that begins in the simple or the timecode style ends
    // in the one it began with.
    for (int pass = 0; pass < 4; ++pass) {
        co_await routine.sleep(1);
        const double before = model.playhead;
        themes.setTimeStyle(themes.timeStyle() == TimeStyle::simple ? TimeStyle::timecode : TimeStyle::simple);
        std::vector<double> samples;
        for (int i = 0; i < 6; ++i) {
            co_await routine.sleep(0.05);
            samples.push_back(model.playhead);
        }
        routine.report("TOGGLE TIME " + std::string(rawValue(themes.timeStyle())) + " playhead " +
                       shortestDecimal(before) + " -> " + decimalList(samples) + "\n");
    }
}

LaunchTask curveMenuCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--curve-menu")) co_return;
    co_await routine.sleep(0.5);
    if (!routine.hooks().curveMenu) co_return;
    const LaunchHooks::CurveMenu made = routine.hooks().curveMenu(FadeCurve::easeIn, true, [](FadeCurve) {});
    if (!made.menu) co_return;
    QPointer<QMenu> menu = made.menu;
    // popup() returns at once, where exec() would nest an event loop; the wait for the close is
    // the next line's.
    menu->popup(QPoint(400, 600), made.marked);
    co_await MenuClosed(routine, menu);
    // The menu is already null here when its destruction was what resumed the chain.
    if (menu) menu->deleteLater();
}

LaunchTask viewerFullScreenCheck(LaunchRoutine& routine) {
    if (!routine.arguments().has("--viewer-fullscreen")) co_return;
    co_await routine.sleep(0.3);
    routine.model().toggleViewerOnly();
}

}  // namespace lumivane
