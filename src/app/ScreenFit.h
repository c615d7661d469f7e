#pragma once

#include <QMargins>
#include <QRect>

#include <functional>
#include <vector>

class QWidget;

namespace lumivane {

// Where windows may go: the screens' available areas (global coordinates, without the desktop's panels,
// the primary screen first) and the margins of the frame the window manager puts around a window. The
// program reads both from the window system; tests give their own screens and frames.
struct ScreenSource {
    std::function<std::vector<QRect>()> availableAreas;    // none: the screens'
    std::function<QMargins(const QWidget&)> frameMargins;  // none: the window system's (zero until it frames the window)

    std::vector<QRect> areas() const;
    QMargins margins(const QWidget& window) const;
};

namespace screen_fit {

// The available area a frame lands on: the one holding the frame's centre, else the one it overlaps
// most, else the first; an empty rectangle when there are none.
QRect landingArea(const QRect& frame, const std::vector<QRect>& areas);
// The frame made no larger than the area and moved the least way to lie inside it.
QRect fittedInto(const QRect& frame, const QRect& area);

}  // namespace screen_fit

// Keeps a window's frame on its screen. keepInside: the frame moves and shrinks into the available
// area it lands on (a frame kept from a larger or a departed monitor). fill: the frame fills that area.
// It is done at once and done again whenever the frame's margins change, until it has been done with
// the window manager's frame in place and has held for a second: an X11 window manager frames a window
// only after it is shown (at first the margins read as zero, and it may say nothing when they change)
// and may undo a resize while it is still placing the window. Fitted means the window itself has the
// geometry, not only the widget: a window manager that puts the window at its own place and size while a
// resize is on its way can leave the widget with a geometry the window never took. A window whose minimum size does
// not fit the area gets a smaller minimum. False when there is no screen.
//
// Thread contract: main thread only.
enum class ScreenFitMode { keepInside, fill };
bool fitToScreen(QWidget& window, ScreenFitMode mode, const ScreenSource& screens);
// Whether the window is still watched for its frame.
bool screenFitPending(const QWidget& window);

}  // namespace lumivane
