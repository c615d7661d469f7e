// TimelineCanvas: set-up and observation, geometry, hover, snapping and scrubbing, the playhead, focus,
// scrolling and zooming, and the edit actions. The paint pass is in TimelineCanvasPass.cpp and the clip
// faces in TimelineClipPainter.cpp.
#include "timeline/TimelineCanvas.h"

#include <QApplication>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "assistant/MagicState.h"
#include "media/MediaStore.h"
#include "model/Gaps.h"
#include "playback/AudioScrubber.h"
#include "settings/ThemeStore.h"
#include "timeline/CutCursor.h"
#include "timeline/PlayheadView.h"
#include "timeline/TimelinePassContext.h"

namespace lumivane {

namespace {

// The guarded pointer turns null when its canvas is destroyed, so callers of shared() must expect
// null. The constructor overwrites it, which makes the newest canvas the shared one.
QPointer<TimelineCanvas>& sharedCanvas() {
    static QPointer<TimelineCanvas> canvas;
    return canvas;
}

// The media store's visual-update handler of one canvas: it redraws that canvas while it lives, and the
// canvas takes it away again when it goes (when it is still the store's handler).
struct VisualUpdate {
    QPointer<TimelineCanvas> canvas;
    // Serves only for comparison in the destructor, to tell whose handler the store holds.
    const TimelineCanvas* owner = nullptr;
    void operator()() const {
        if (canvas) canvas->setNeedsDisplay();
    }
};

Qt::CursorShape zoneCursor(ClipZone zone) {
    switch (zone) {
    case ClipZone::left:
    case ClipZone::right:
        return Qt::SizeHorCursor;
    case ClipZone::fadeIn:
    case ClipZone::fadeOut:
        return Qt::PointingHandCursor;
    case ClipZone::gain:
        return Qt::SizeVerCursor;
    case ClipZone::body:
        break;
    }
    return Qt::ArrowCursor;
}

// Widgets that take typed text: a focus claim leaves them alone unless it insists.
bool isTextObject(const QWidget* widget) {
    // inherits() goes by class name and accepts subclasses, so custom editors derived from these
    // four count as well.
    return widget && (widget->inherits("QLineEdit") || widget->inherits("QTextEdit") ||
                      widget->inherits("QPlainTextEdit") || widget->inherits("QAbstractSpinBox"));
}

bool showsStage() { return MagicState::shared().stage().has_value(); }

// The signals of an object's own class (not QObject's), so that a new published value is never missed.
void connectEverySignal(QObject* sender, QObject* receiver, const char* slot) {
    const QMetaObject* meta = sender->metaObject();
    // The slot is looked up by its text signature, so renaming setNeedsDisplay() would break these
    // connections at run time and not when compiling. It takes no arguments, which lets signals
    // with any arguments connect to it.
    const QMetaMethod target = receiver->metaObject()->method(receiver->metaObject()->indexOfSlot(slot));
    // Method indexes start with QObject's own, so beginning at its count leaves out destroyed and
    // objectNameChanged but keeps the signals of classes in between.
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal) QObject::connect(sender, method, receiver, target);
    }
}

}  // namespace

// --- Set-up ------------------------------------------------------------------------------------------------

TimelineCanvas::TimelineCanvas(EditorModel& model, QWidget* parent)
    : QWidget(parent), layout(Project(), 62), canvasCursor(Qt::ArrowCursor), model_(model), modelAlive_(&model) {
    sharedCanvas() = this;
    // Qt does not clear the background for such a widget, so the paint pass has to cover every
    // pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Has to exist before subscribe(), which connects to it and installs a tick handler that moves
    // it.
    playheadView_ = new PlayheadView(this);
    subscribe();
}

TimelineCanvas::~TimelineCanvas() {
    qApp->removeEventFilter(this);
    if (markerPopover) {
        markerPopover->disconnect(this);  // its closing must not reach a canvas that is going
        delete markerPopover.data();
    }
    // model_ is a reference and cannot tell that the model is gone. If the model went first, there
    // is nothing left to unregister from.
    if (!modelAlive_) return;
    model_.removeTickHandler(tickHandler_);
    // target() gives null when the store holds another kind of handler, and the owner test spares
    // the handler of a canvas created after this one.
    const VisualUpdate* handler = model_.media().onVisualUpdate.target<VisualUpdate>();
    if (handler && handler->owner == this) model_.media().onVisualUpdate = nullptr;
}

TimelineCanvas* TimelineCanvas::shared() { return sharedCanvas(); }

void TimelineCanvas::subscribe() {
    connectEverySignal(&model_, this, "setNeedsDisplay()");
    connectEverySignal(&model_.view(), this, "setNeedsDisplay()");
    connectEverySignal(&ThemeStore::shared(), this, "setNeedsDisplay()");
    connect(&ThemeStore::shared(), &ThemeStore::redrawNeeded, playheadView_, qOverload<>(&QWidget::update));
    // The show's stage arrives a turn later; any stage ends the hover.
    connect(
        &MagicState::shared(), &MagicState::stageChanged, this,
        [this] {
            // The stage is read when the queued call arrives, so a stage that has ended by then
            // leaves the hover alone.
            if (showsStage()) clearHover();
        },
        Qt::QueuedConnection);
    connect(&model_, &EditorModel::editingMarkerChanged, this, &TimelineCanvas::editingMarkerChanged,
            Qt::QueuedConnection);
    connect(&model_.media(), &MediaStore::waveformReady, this, &TimelineCanvas::setNeedsDisplay);
    model_.media().onVisualUpdate = VisualUpdate{this, this};
    tickHandler_ = model_.addTickHandler([this] { updatePlayhead(); });
    // Installed on the application because the wheel events wanted from the header column are sent
    // to other widgets.
    qApp->installEventFilter(this);
}

void TimelineCanvas::setMagicMarks(MagicMarks marks) {
    if (marks == magicMarks_) return;
    magicMarks_ = std::move(marks);
    setNeedsDisplay();
}

// --- Geometry ---------------------------------------------------------------------------------------------

TimelineCoordinates TimelineCanvas::coordinates() const {
    // Built anew on each call from the current zoom and scroll, so a result kept across a viewport
    // change would be out of date.
    const TimelineViewState& view = model_.view();
    return {view.pps(), view.scrollX(), view.scrollY()};
}

std::optional<QRectF> TimelineCanvas::clipRect(const Clip& clip) const { return coordinates().clipRect(clip, layout); }

std::optional<QRectF> TimelineCanvas::clipRectInWindow(const Clip& clip) const {
    // This form and the next lay the tracks out again from a project and the row height, while
    // clipRect() above uses the layout the canvas holds. A caller asking about many clips can
    // build one layout and pass it to the last form.
    return clipRectInWindow(clip, model_.project());
}

std::optional<QRectF> TimelineCanvas::clipRectInWindow(const Clip& clip, const Project& project) const {
    return clipRectInWindow(clip, TimelineLayout(project, model_.view().rowHeight()));
}

std::optional<QRectF> TimelineCanvas::clipRectInWindow(const Clip& clip, const TimelineLayout& layout) const {
    const auto rect = coordinates().clipRect(clip, layout);
    if (!rect) return std::nullopt;
    return rect->translated(QPointF(mapTo(window(), QPoint(0, 0))));
}

QRectF TimelineCanvas::visibleRectInWindow() const { return QRectF(QPointF(mapTo(window(), QPoint(0, 0))), size()); }

TimelineLane TimelineCanvas::lane(double y) const { return coordinates().lane(y, layout); }

// --- Hit zones and hover -----------------------------------------------------------------------------------

const ClipHitIndex& TimelineCanvas::hitIndex() const {
    // Rebuilt only when asked for after the project or the layout has changed, so pointer moves in
    // between reuse it. The reference returned is valid until the next rebuild.
    if (!hitIndex_ || !hitIndex_->builtFrom(model_.project(), layout))
        hitIndex_ = std::make_unique<ClipHitIndex>(model_.project(), layout);
    return *hitIndex_;
}

std::optional<ClipHit> TimelineCanvas::hit(QPointF point) const {
    if (point.y() < rulerHeight) return std::nullopt;
    return hitIndex().hit(model_.project(), coordinates(), point);
}

double TimelineCanvas::fadeHandleX(const Clip& clip, bool fadeIn, const QRectF& rect) const {
    // The qualified name reaches the free function; without it the member would be found first.
    return lumivane::fadeHandleX(clip, fadeIn, rect, model_.view().pps());
}

void TimelineCanvas::updateHover(QPointF point) {
    std::optional<Hover> newHover;
    std::optional<CutHover> newCut;
    QCursor cursor(Qt::ArrowCursor);
    if (point.y() >= rulerHeight) {
        // With the blade, only the cut place is worked out; the clip zones stay unset, so no trim
        // or fade handle is hovered.
        if (model_.tool() == Tool::cut) {
            cursor = cutCursor();
            if (const auto found = hit(point)) {
                const Project& project = model_.project();
                const Clip& clip = found->clip;
                double t = timeForX(point.x());
                std::vector<double> targets = snapTimes(project, UuidSet{clip.id});
                targets.push_back(model_.playhead);
                // A snap wins over the frame grid, so the cut may fall between frames. Without one
                // the time goes to the nearest frame: at 30 fps, 1.51 s is frame 45.3 and becomes
                // 1.5 s.
                if (const auto s = snap({t}, targets, TimelineSnap::pointerThreshold))
                    t += s->offset;
                else
                    t = std::round(t * project.fps) / project.fps;
                const double half = 0.5 / project.fps;
                // Keeps the cut more than half a frame inside both ends. At 25 fps a clip from 2
                // to 5 can be cut between 2.02 and 4.98, so neither piece is practically empty.
                if (clip.start + half < t && t < clip.end() - half) newCut = CutHover{clip.id, t};
            }
        } else if (const auto found = hit(point)) {
            newHover = Hover{found->clip.id, found->zone};
            cursor = QCursor(zoneCursor(found->zone));
        }
    }
    // Compared before the members are overwritten; a pointer moving within one zone asks for no
    // new pass.
    const bool changed = newHover != hover || newCut != cutHover;
    hover = newHover;
    cutHover = newCut;
    if (changed) setNeedsDisplay();
    canvasCursor = cursor;
    applyCursor();
}

// canvasCursor keeps the wanted shape while a stage forces the arrow, so a later call can bring it
// back.
void TimelineCanvas::applyCursor() { setCursor(showsStage() ? QCursor(Qt::ArrowCursor) : canvasCursor); }

// Ends skimming and drops the hover and the blade's place, asking for a pass only when there was any.
void TimelineCanvas::endSkimAndHover() {
    if (model_.skimTime) {
        model_.skim(std::nullopt);
        setNeedsDisplay();
    }
    if (hover || cutHover) {
        hover.reset();
        cutHover.reset();
        setNeedsDisplay();
    }
}

void TimelineCanvas::clearHover() {
    // Unlike a pointer leaving the widget, this also resets the cursor, as the pointer may still
    // be over the canvas.
    endSkimAndHover();
    canvasCursor = QCursor(Qt::ArrowCursor);
    setCursor(canvasCursor);
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
    // Moves with a button down are the steps of the gesture under way.
    if (event->buttons() != Qt::NoButton) {
        // With only the right or middle button down, a move neither drags nor hovers.
        if (!event->buttons().testFlag(Qt::LeftButton)) return;
        const QPointF point = event->position();
        lastDragPoint = point;
        continueDrag(point);
        // Asked after the step, on the drag as it then stands. Kinds not named here, such as a
        // fade or gain drag, never scroll the timeline from this place.
        if (drag.is<TimelineDrag::Move>() || drag.is<TimelineDrag::Trim>() || drag.is<TimelineDrag::Marquee>() ||
            drag.is<TimelineDrag::CaptionMarquee>() || drag.is<TimelineDrag::Scrub>())
            updateAutoscroll(point);
        return;
    }
    if (showsStage()) {
        clearHover();
        return;
    }
    const QPointF point = event->position();
    updateHover(point);
    // Playback owns the picture while it runs, so the pointer skims only when it is stopped.
    if (model_.skimming() && !model_.isPlaying()) {
        model_.skim(timeForX(point.x()));
        setNeedsDisplay();  // the skim line follows the pointer
    }
}

void TimelineCanvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    endSkimAndHover();
}

std::vector<std::string> TimelineCanvas::droppedFileURLs(const QMimeData* data) {
    std::vector<std::string> files;
    if (!data) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    return files;
}

// --- Snapping and scrubbing ---------------------------------------------------------------------------------

bool TimelineCanvas::snappingActive() const {
    const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // Ctrl reverses the setting for as long as it is held: it turns snapping off when the setting
    // is on, and on when it is off.
    return model_.snapping() != ctrl;
}

std::optional<TimelineSnap> TimelineCanvas::snap(const std::vector<double>& candidates,
                                                 const std::vector<double>& targets, double threshold) const {
    // No snap and snapping switched off look the same to callers, which then keep their own time.
    if (!snappingActive()) return std::nullopt;
    return TimelineSnap::find(candidates, targets, threshold, model_.view().pps());
}

void TimelineCanvas::scrubStep(double x) {
    double t = std::max(timeForX(x), 0.0);
    const std::vector<double> targets = snapTimes(model_.project(), UuidSet{});  // not the playhead: it moves
    if (const auto s = snap({t}, targets, TimelineSnap::pointerThreshold)) {
        t += s->offset;
        // Feedback comes once per line: further steps held by the same line are silent. A step
        // without a snap forgets the line, so coming back to it gives feedback again.
        if (!lastScrubSnap || *lastScrubSnap != s->line) alignmentFeedback();
        lastScrubSnap = s->line;
    } else {
        lastScrubSnap.reset();
    }
    model_.scrub(t);
    // The sound and the readout take the playhead from the model after scrub(), not t, so they
    // follow the time the model settled on.
    if (model_.audioScrub() && !model_.isPlaying()) {
        model_.scrubber().scrub(model_.playhead);
        model_.lastScrubSound = std::make_pair(model_.playhead, model_.hostTime());
    }
    scrubReadout = model_.playhead;
    setNeedsDisplay();
}

// --- Playhead, size and focus -------------------------------------------------------------------------------

void TimelineCanvas::updatePlayhead() {
    ++playheadUpdates_;
    // Ticks that leave the time unchanged cost no canvas pass; otherwise only the small playhead
    // view moves.
    if (model_.showPlayheadTime() && (!lastShownTime || *lastShownTime != model_.playhead)) {
        lastShownTime = model_.playhead;
        setNeedsDisplay();  // the ruler prints the time
    }
    double x = xForTime(model_.playhead);
    if (model_.isPlaying() && (x < 0 || x > width() - 28)) {
        // Playback turns the page once the playhead is within 28 points of the right edge or off
        // to the left. At 50 pps and 20 s the scroll asked for is 952, which puts the playhead 48
        // points in. x must be read again, as the scroll has changed.
        model_.setViewport(std::nullopt, model_.playhead * model_.view().pps() - 48);
        x = xForTime(model_.playhead);
    }
    // Centres the view on the time and rounds to half points: 100.3 becomes 100.5.
    const double originX = std::round((x - PlayheadView::width / 2.0) * 2) / 2;
    const bool hidden = x < -16 || x > width() + 16;
    // isHidden() tells the view's own flag; isVisible() would also be false while the canvas
    // itself is not shown.
    if (playheadView_->isHidden() != hidden) playheadView_->setVisible(!hidden);
    // Far off screen the view is hidden; its place is only kept within what a widget can take.
    playheadView_->setOriginX(std::clamp(originX, -1e7, 1e7));
}

void TimelineCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    // The view state learns the size a turn later, out of the layout pass.
    QTimer::singleShot(0, this, [this, size] {
        TimelineViewState& view = model_.view();
        view.setViewWidth(size.width());
        view.setViewHeight(size.height());
        // Waits for a real height, since rows cannot be fitted to zero, and happens once per view
        // state. The sizes above must be stored before it.
        if (view.needsInitialCentering && size.height() > 0) {
            view.needsInitialCentering = false;
            model_.fitRowsToView();
        }
        model_.setViewport();
    });
    playheadView_->resize(PlayheadView::width, size.height());
    playheadView_->update();
    updatePlayhead();
}

void TimelineCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* joined = window();
    // Show events also come when the same window is shown again; only a change of window claims
    // the focus.
    if (joined == window_) return;
    window_ = joined;
    if (!joined->focusWidget() || !isTextObject(joined->focusWidget()) || !joined->isVisible()) setFocus();
    // The first try, a turn later, still respects a text field. The second, after 400 ms, passes a
    // positive delay and takes the focus even from one.
    QTimer::singleShot(0, this, [this] { claimFirstResponder(0); });
    QTimer::singleShot(400, this, [this] { claimFirstResponder(0.4); });
}

void TimelineCanvas::claimFirstResponder(double delay) {
    QWidget* top = window();
    if (!top || top == this) return;
    if (!top->focusWidget() || !isTextObject(top->focusWidget()) || delay > 0) setFocus(Qt::OtherFocusReason);
}

// --- Scrolling and zooming ---------------------------------------------------------------------------------

void TimelineCanvas::scrollWheelStep(QWheelEvent* event) {
    // Touchpads usually report pixels; an ordinary wheel reports only angles, with 120 units to a
    // notch.
    const bool precise = !event->pixelDelta().isNull();
    const QPointF pixels = event->pixelDelta();
    const QPointF lines = QPointF(event->angleDelta()) / 120.0;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        // Under X11 Alt turns the wheel sideways: whichever axis moved is the zoom.
        const QPointF delta = precise ? pixels : lines;
        const double amount = delta.y() != 0 ? delta.y() : delta.x();
        // The exponential makes steps multiply, so equal turns in and out cancel. One notch gives
        // exp(0.096), about 10 % closer; ten touchpad pixels give exp(0.12), about 13 %.
        model_.zoom(model_.view().pps() * std::exp(amount * (precise ? 1 : 8) * 0.012));
        return;
    }
    double x, y;
    if (precise) {
        x = pixels.x();
        y = pixels.y();
    } else if (std::abs(lines.x() * 12) < 0.01) {
        x = lines.y() * 12;  // a plain wheel pans sideways
        y = 0;
    } else {
        x = lines.x() * 12;
        y = lines.y() * 12;
    }
    // Only the stronger axis scrolls, so a slightly slanted swipe does not drift across. A tie
    // goes sideways.
    if (std::abs(x) >= std::abs(y))
        y = 0;
    else
        x = 0;
    const TimelineViewState& view = model_.view();
    // Subtracted because a positive delta pushes the content right or down, which means a smaller
    // scroll offset.
    model_.setViewport(std::nullopt, view.scrollX() - x, view.scrollY() - y);
}

// Takes a relative change: 0.1 makes a second 10 % wider and -0.1 makes it 10 % narrower.
void TimelineCanvas::magnify(double magnification) { model_.zoom(model_.view().pps() * (1 + magnification)); }

void TimelineCanvas::wheelEvent(QWheelEvent* event) {
    scrollWheelStep(event);
    // Accepted in every case, even at the end of the scroll range, so that no parent widget
    // scrolls as well.
    event->accept();
}

bool TimelineCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            magnify(gesture->value());
            return true;
        }
    }
    // The cursor is set again on entry, because the stage may have come or gone while the pointer
    // was elsewhere.
    if (event->type() == QEvent::Enter) applyCursor();
    return QWidget::event(event);
}

bool TimelineCanvas::eventFilter(QObject* watched, QEvent* event) {
    // Sees the events of the whole application, so the type is tested before anything else and the
    // rest pass on untouched.
    if (event->type() == QEvent::Wheel || event->type() == QEvent::NativeGesture) return headerEvent(watched, event);
    return false;
}

// Wheel and pinch over the track-header column left of the canvas act on the timeline and go no further.
bool TimelineCanvas::headerEvent(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // The canvas's own events are left to wheelEvent() and event(), which would otherwise be
    // bypassed, and other windows are none of its concern.
    if (!widget || widget == this || !window() || widget->window() != window()) return false;
    QPointF local;
    if (event->type() == QEvent::Wheel)
        local = static_cast<QWheelEvent*>(event)->position();
    else
        local = static_cast<QNativeGestureEvent*>(event)->position();
    // The position is relative to whichever widget got the event, so both it and the column are
    // brought to window coordinates before they are compared.
    const QPointF inWindow = local + QPointF(widget->mapTo(window(), QPoint(0, 0)));
    const QRectF canvas(QPointF(mapTo(window(), QPoint(0, 0))), QSizeF(size()));
    const QRectF headers(canvas.left() - headerColumnWidth, canvas.top(), headerColumnWidth, canvas.height());
    if (!headers.contains(inWindow)) return false;
    if (event->type() == QEvent::Wheel) {
        scrollWheelStep(static_cast<QWheelEvent*>(event));
    } else {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        // Other native gestures over the column, such as a rotation, do nothing here but are still
        // consumed by the return below.
        if (gesture->gestureType() == Qt::ZoomNativeGesture) magnify(gesture->value());
    }
    return true;
}

// --- Edit actions ------------------------------------------------------------------------------------------------

bool TimelineCanvas::canPerform(EditAction action) const {
    switch (action) {
    case EditAction::cut: return canCut();
    case EditAction::copy: return canCopy();
    case EditAction::paste: return canPaste();
    // Offered even with an empty selection; unlike cut and copy it does not depend on what is
    // selected.
    case EditAction::delete_: return true;
    case EditAction::selectAll: return canSelectAll();
    }
    // Reached only by a value outside the enumeration. Listing each case without a default lets
    // the compiler warn when an action is added.
    return false;
}

void TimelineCanvas::perform(EditAction action) {
    switch (action) {
    case EditAction::cut: cut(); break;
    case EditAction::copy: copy(); break;
    case EditAction::paste: paste(); break;
    case EditAction::delete_: deleteSelection(); break;
    case EditAction::selectAll: selectAll(); break;
    }
}

bool TimelineCanvas::canCut() const { return !model_.selection().empty(); }
bool TimelineCanvas::canCopy() const { return !model_.selection().empty(); }
bool TimelineCanvas::canPaste() const { return !model_.clipboard.empty(); }

void TimelineCanvas::cut() {
    // The copy has to come first, as the deletion removes the very clips it reads.
    model_.copyClips();
    model_.deleteTimelineSelection(false);
}

void TimelineCanvas::copy() { model_.copyClips(); }
void TimelineCanvas::paste() { model_.pasteClips(); }
void TimelineCanvas::selectAll() { model_.selectAll(); }
void TimelineCanvas::deleteSelection() { model_.deleteTimelineSelection(false); }

}  // namespace lumivane
