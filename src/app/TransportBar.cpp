/*
 * Builds the bar's controls, wires them to the editor and places them by hand, without a Qt
 * layout. A click becomes a call on the editor, such as a seek or a loop toggle; the time, the
 * play symbol and the loop state come back through signals of the editor and its clock.
 * layoutControls measures the widgets, asks transport::planBar for an arrangement and stores the
 * result in plan_, durationRect_ and durationBaseline_. The duration is no widget: paintEvent
 * draws it from those stored values, so a change to its text needs a new layout, not just a
 * repaint.
 */
#include "app/TransportBar.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

#include "app/TimecodeField.h"
#include "app/TransportMath.h"
#include "editor/Clock.h"
#include "editor/EditorModel.h"
#include "model/Gaps.h"
#include "model/ProjectQueries.h"
#include "settings/ChromeButton.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/IconButton.h"
#include "settings/Palette.h"
#include "settings/ThemeStore.h"
#include "timeline/LevelMeter.h"

namespace lumivane {

namespace {

constexpr int spacing = transport::barSpacing;
// The reach is written down twice, as -7 in the field and 7 in the bar's arithmetic. Changing one
// alone stops the build here instead of shifting the digits off the padding's edge.
static_assert(transport::timeBoxReach == -TimecodeField::leadingPadding);
constexpr int centreSpacing = 4;
// Extra room on either side of the play button, added to centreSpacing: 10 + 4 = 14 points to each
// neighbour.
constexpr int playPadding = 10;
constexpr int meterWidth = 4;
constexpr int meterHeight = 24;

// The round play/pause button: a 46-point disc in the text colour (ink while hovered) inside a ring of
// the transport colour, scaled up a little while hovered. Only the circle is the button: the corners of
// the square around it take no clicks, show no hover and no tooltip.
class PlayButton : public ChromeButton {
public:
    // The ring's radius, which makes the widget 56 points square; the disc is inset by 5 on each
    // side, 56 - 10 = 46.
    static constexpr double radius = 28;

    PlayButton(std::function<void()> action, QWidget* parent) : ChromeButton(std::move(action), parent) {
        setObjectName(QStringLiteral("playButton"));
        setToolTip(QStringLiteral("Play / Pause (Space)"));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(int(2 * radius), int(2 * radius));
        // Without tracking, Qt sends moves only while a mouse button is down, and the hover would
        // not change as the pointer crosses from a corner onto the circle.
        setMouseTracking(true);
    }

    void setPlaying(bool playing) {
        if (playing == playing_) return;
        playing_ = playing;
        update();
    }
    bool playing() const { return playing_; }

protected:
    // Whether the pixel at `point` lies on the circle (its middle within the radius).
    bool onCircle(QPointF point) const {
        // Half a pixel is added to measure from the pixel's middle. In the 56-point square the
        // centre is (28, 28): pixel (0, 27) is off by (-27.5, -0.5), 756.5 against 784, and hits;
        // the corner pixel (0, 0) gives 1512.5 and misses.
        const QPointF offset = point + QPointF(0.5, 0.5) - QRectF(rect()).center();
        return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
    }
    bool hitButton(const QPoint& position) const override { return onCircle(position); }
    void enterEvent(QEnterEvent* event) override {
        setHovering(onCircle(event->position().toPoint()));
        // Calls QAbstractButton directly, past ChromeButton, so the hover just set from the circle
        // test stands. After entry by a corner, mouseMoveEvent turns it on once the circle is
        // reached.
        QAbstractButton::enterEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        setHovering(onCircle(event->position().toPoint()));
        ChromeButton::mouseMoveEvent(event);
    }
    bool event(QEvent* event) override {
        // Over a corner, a tip still up from the circle is taken down. Returning true keeps the
        // base class from showing the button's tip, and ignore() marks the event as unhandled.
        if (event->type() == QEvent::ToolTip && !onCircle(static_cast<QHelpEvent*>(event)->pos())) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        return ChromeButton::event(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // The alpha of a blend from clear to opaque black serves as the hover amount: 0 leaves the
        // size alone, 0.5 scales by 1.025, 1 by 1.05.
        const double grow = hoverBlend(QColor(0, 0, 0, 0), QColor(0, 0, 0, 255)).alphaF() * 0.05;
        // Moving the centre to the origin and back makes the scale grow the button about its
        // middle, not its top-left corner.
        painter.translate(centre);
        painter.scale(1 + grow, 1 + grow);
        painter.translate(-centre);
        const QRectF outer(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::transportColor());
        painter.drawEllipse(outer);
        painter.setPen(QPen(Palette::inkColor(0.05), 1));
        painter.setBrush(Qt::NoBrush);
        // A 1-point pen straddles its path, so the half-point inset keeps the whole line within
        // the ring.
        painter.drawEllipse(outer.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(Qt::NoPen);
        painter.setBrush(hoverBlend(Palette::textColor(), Palette::inkColor()));
        painter.drawEllipse(outer.adjusted(5, 5, -5, -5));
        QRectF box = outer.adjusted(5, 5, -5, -5);
        if (!playing_) box.translate(1.5, 0);
        Glyph::paint(painter, box, playing_ ? "pause.fill" : "play.fill", 17, QFont::Bold, Palette::onTextColor());
    }

private:
    bool playing_ = false;
};

// The zoom menu's label: the current choice and a chevron on a field-coloured rounded rectangle.
class ZoomLabel : public ChromeButton {
public:
    ZoomLabel(std::function<void()> action, QWidget* parent) : ChromeButton(std::move(action), parent) {
        setObjectName(QStringLiteral("zoomMenu"));
        setToolTip(QStringLiteral("Viewer zoom"));
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(24);
    }

    void setLabel(const QString& label) {
        setText(label);
        // The 28 points beside the text must match paintEvent. For a text 30 wide the button is
        // 58; the text box runs from 8 to 58 - 28 + 8 = 38, and the 9-point chevron from 41 to 49,
        // 8 short of the edge. The font must be the same in both places too.
        setFixedWidth(QFontMetrics(interfaceFont(11.5, QFont::Medium)).horizontalAdvance(label) + 16 + 4 + 8);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, Palette::fieldColor());
        painter.setPen(Palette::textDimColor());
        painter.setFont(interfaceFont(11.5, QFont::Medium));
        const QRectF textBox(8, 0, width() - 16 - 12, height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
        Glyph::paint(painter, QRectF(width() - 8 - 9, 7, 9, 10), "chevron.down", 7.5, QFont::Bold,
                     Palette::textDimColor());
    }
};

}  // namespace

// The widgets come first, then the connections, then the first fill-in: followProject lays the bar
// out and so needs every control to exist, the zoom label with its width set. The calls at the end
// are needed because the signals report later changes, not the state at the start.
TransportBar::TransportBar(EditorModel& editor, std::function<std::optional<double>()> zoom,
                           std::function<void(std::optional<double>)> setZoom, QWidget* parent)
    : QWidget(parent), editor_(editor), zoom_(std::move(zoom)), setZoom_(std::move(setZoom)) {
    setObjectName(QStringLiteral("transportBar"));
    setFixedHeight(barHeight);
    time_ = new TimecodeField([this](double seconds) { editor_.seek(seconds); }, this);
    // Kept under its own type as well, since play_ is a plain QWidget and the playing signal below
    // needs setPlaying.
    auto* play = new PlayButton(
        [this] {
            if (editor_.isPlaying()) editor_.pause();
            else editor_.play();
        },
        this);
    play_ = play;
    previous_ = new IconButton(QStringLiteral("backward.end.fill"), 32, QStringLiteral("Previous Edit (↑ or Shift+←)"),
                               [this] { previousEdit(); }, this);
    back_ = new IconButton(QStringLiteral("backward.frame.fill"), 32, QStringLiteral("Back One Frame (←)"),
                           [this] { stepFrames(-1); }, this);
    forward_ = new IconButton(QStringLiteral("forward.frame.fill"), 32, QStringLiteral("Forward One Frame (→)"),
                              [this] { stepFrames(1); }, this);
    next_ = new IconButton(QStringLiteral("forward.end.fill"), 32, QStringLiteral("Next Edit (↓ or Shift+→)"),
                           [this] { nextEdit(); }, this);
    loop_ = new IconButton(QStringLiteral("repeat"), 28, QStringLiteral("Loop Playback (L)"),
                           [this] { editor_.setLoop(!editor_.loop()); }, this);
    fullScreen_ = new IconButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), 28,
                                 QStringLiteral("Full Screen Viewer (F)"), [this] { editor_.toggleViewerOnly(); }, this);
    previous_->setObjectName(QStringLiteral("previousEdit"));
    back_->setObjectName(QStringLiteral("backOneFrame"));
    forward_->setObjectName(QStringLiteral("forwardOneFrame"));
    next_->setObjectName(QStringLiteral("nextEdit"));
    loop_->setObjectName(QStringLiteral("loopButton"));
    fullScreen_->setObjectName(QStringLiteral("fullScreenButton"));

    // The output level meters: the left channel, then the right.
    meters_ = new QWidget(this);
    meters_->setObjectName(QStringLiteral("outputMeters"));
    meters_->setToolTip(QStringLiteral("Output level, left and right"));
    // 4 + 4 + 2 + 4 + 4 = 18 points wide: the left meter starts at 4, the right one at 10.
    meters_->setFixedSize(4 + meterWidth + 2 + meterWidth + 4, meterHeight);
    for (const LevelMeter::Side side : {LevelMeter::Side::left, LevelMeter::Side::right}) {
        const bool left = side == LevelMeter::Side::left;
        auto* meter = new LevelMeter(editor_.meters(), std::nullopt, side, meters_);
        meter->setObjectName(left ? QStringLiteral("meterLeft") : QStringLiteral("meterRight"));
        meter->setGeometry(left ? 4 : 4 + meterWidth + 2, 0, meterWidth, meterHeight);
    }

    auto* zoomLabel = new ZoomLabel([this] { chooseZoom(); }, this);
    zoomButton_ = zoomLabel;
    zoomLabel->setLabel(zoomText());

    connect(&editor_.clock(), &Clock::frameChanged, this, [this](std::int64_t frame) {
        // Frame 90 at 30 fps is 3 seconds; a rate of zero or less shows 0 instead of dividing by
        // it.
        const double fps = editor_.project().fps;
        time_->setTime(fps > 0 ? double(frame) / fps : 0);
    });
    connect(&editor_, &EditorModel::projectChanged, this, &TransportBar::followProject);
    connect(&editor_, &EditorModel::isPlayingChanged, this,
            [this, play] { play->setPlaying(editor_.isPlaying()); });
    connect(&editor_, &EditorModel::loopChanged, this, [this] { loop_->setActive(editor_.loop()); });
    connect(&editor_, &EditorModel::viewerOnlyChanged, this, &TransportBar::followViewerOnly);
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, &TransportBar::layoutControls);
    play->setPlaying(editor_.isPlaying());
    loop_->setActive(editor_.loop());
    followProject();
    followViewerOnly();
}

// An empty zoom_ reads as Fit, because calling an empty std::function would throw.
QString TransportBar::zoomText() const { return transport::zoomLabel(zoom_ ? zoom_() : std::nullopt); }

QString TransportBar::durationText() const {
    const Project& project = editor_.project();
    return QStringLiteral("/ ") + timeInStyle(duration(project), project.fps);
}

// The time is worked out again from the clock's frame, as a new rate gives the same frame another
// time: frame 60 is 2 s at 30 fps but 2.5 s at 24. The duration's text may have changed width,
// hence the layout.
void TransportBar::followProject() {
    const double fps = editor_.project().fps;
    time_->setFps(fps);
    time_->setTime(fps > 0 ? double(editor_.clock().frame()) / fps : 0);
    layoutControls();
    update();
}

void TransportBar::followViewerOnly() {
    const bool only = editor_.viewerOnly();
    fullScreen_->setSymbol(only ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                : QStringLiteral("arrow.up.left.and.arrow.down.right"));
    fullScreen_->setToolTip(only ? QStringLiteral("Exit Full Screen (F or Esc)") : QStringLiteral("Full Screen Viewer (F)"));
}

// Does nothing when no edit lies before the playhead. The search stops at its first match, so it
// relies on editTimes giving the times in ascending order.
void TransportBar::previousEdit() {
    const Project& project = editor_.project();
    if (const auto time = transport::previousEdit(editTimes(project), editor_.playhead, project.fps)) editor_.seek(*time);
}

void TransportBar::nextEdit() {
    const Project& project = editor_.project();
    if (const auto time = transport::nextEdit(editTimes(project), editor_.playhead, project.fps)) editor_.seek(*time);
}

void TransportBar::stepFrames(int frames) {
    const double fps = editor_.project().fps;
    // From 2 s at 25 fps, -1 seeks to 1.96 s; without a positive rate a frame has no length and
    // the step is dropped.
    if (fps > 0) editor_.seek(editor_.playhead + frames / fps);
}

void TransportBar::chooseZoom() {
    QMenu menu(this);
    for (const transport::ZoomChoice& choice : transport::zoomChoices()) {
        QAction* action = menu.addAction(QString::fromLatin1(choice.label));
        connect(action, &QAction::triggered, this, [this, value = choice.value] {
            if (setZoom_) setZoom_(value);
            // The label is read back through zoom_ rather than taken from the choice, so it shows
            // what the viewer reports. Its width follows the text, so the bar is laid out again.
            static_cast<ZoomLabel*>(zoomButton_)->setLabel(zoomText());
            layoutControls();
        });
    }
    // exec blocks until the menu closes, which lets the menu and its actions live on the stack.
    menu.exec(zoomButton_->mapToGlobal(QPoint(0, zoomButton_->height())));
}

void TransportBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

bool TransportBar::event(QEvent* event) {
    // The time field asks for another width when its text grows (a longer time, another time style).
    if (event->type() == QEvent::LayoutRequest) layoutControls();
    return QWidget::event(event);
}

// Sizes come first, since the plan is made from them, and positions last. The play button, the
// meters and the zoom label have fixed sizes and are not resized here. `place` returns the
// widget's right edge, from which the next position is counted.
void TransportBar::layoutControls() {
    const int centreY = height() / 2;
    const auto place = [](QWidget* widget, int x, int y) {
        widget->move(x, y);
        return x + widget->width();
    };
    for (QWidget* widget : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(back_),
                            static_cast<QWidget*>(forward_), static_cast<QWidget*>(next_),
                            static_cast<QWidget*>(loop_), static_cast<QWidget*>(fullScreen_)})
        widget->resize(widget->sizeHint());
    time_->resize(time_->sizeHint());

    const QFontMetrics durationMetrics(monospacedFont(11.5));
    transport::BarParts parts;
    parts.time = time_->width();
    parts.duration = durationMetrics.horizontalAdvance(durationText());
    // Must add up to what the `centred` calls below lay out. With four 32-point buttons and the
    // 56-point play button: 128 + 56 + 20 + 16 = 220.
    parts.centre = previous_->width() + back_->width() + play_->width() + 2 * playPadding + forward_->width() +
                   next_->width() + 4 * centreSpacing;
    parts.loop = loop_->width();
    parts.meters = meters_->width();
    parts.zoom = zoomButton_->width();
    parts.fullScreen = fullScreen_->width();
    plan_ = transport::planBar(width(), parts);

    // Lower layer: the time group on the left (the duration beside the time, or under it when the bar is
    // narrow), the tools on the right; what doesn't fit is left out.
    time_->setVisible(plan_.time);
    const int durationHeight = durationMetrics.height();
    if (plan_.durationUnderTime) {
        // Both lines are centred as one block: with heights 30 and 14 in the 76-point bar, the
        // time starts at 38 - 22 = 16 and the duration at 46.
        const int top = centreY - (time_->height() + durationHeight) / 2;
        place(time_, plan_.timeLeft, top);
        durationRect_ = QRect(plan_.durationLeft, top + time_->height(), parts.duration, durationHeight);
        durationBaseline_ = durationRect_.top() + durationMetrics.ascent();
    } else {
        // Beside the time the duration stands on the time's baseline.
        place(time_, plan_.timeLeft, centreY - time_->height() / 2);
        // Reads the field's y, so it has to follow `place`. The text is drawn at this unrounded
        // baseline; the rectangle's top is rounded to whole points.
        durationBaseline_ = time_->y() + time_->baseline();
        const int top = int(std::lround(durationBaseline_)) - durationMetrics.ascent();
        durationRect_ = QRect(plan_.durationLeft, top, parts.duration, durationHeight);
    }
    // An empty rectangle is the sign to paintEvent that there is nothing to draw.
    if (!plan_.duration) durationRect_ = QRect();
    int x = plan_.toolsLeft;
    // Left to right, the reverse of the order in which transport::planBar adds up the widths from
    // the right edge. A hidden tool does not advance x and leaves no gap.
    for (const auto& [widget, shown] : {std::pair{static_cast<QWidget*>(loop_), plan_.loop}, std::pair{meters_, plan_.meters},
                                        std::pair{zoomButton_, plan_.zoom},
                                        std::pair{static_cast<QWidget*>(fullScreen_), plan_.fullScreen}}) {
        widget->setVisible(shown);
        if (shown) x = place(widget, x, centreY - widget->height() / 2) + spacing;
    }
    // Upper layer: the transport controls, centred over the whole width while the sides leave room.
    x = plan_.centreLeft;
    const auto centred = [&](QWidget* widget, int after) { x = place(widget, x, centreY - widget->height() / 2) + after; };
    centred(previous_, centreSpacing);
    centred(back_, centreSpacing + playPadding);
    centred(play_, playPadding + centreSpacing);
    centred(forward_, centreSpacing);
    centred(next_, 0);
    update();
}

void TransportBar::paintEvent(QPaintEvent*) {
    if (durationRect_.isEmpty()) return;
    QPainter painter(this);
    painter.setFont(monospacedFont(11.5));
    painter.setPen(Palette::textFaintColor());
    // This drawText takes the baseline, not the top-left corner. The font has to be the one
    // layoutControls measured with, or the text would not fill the width planned for it.
    painter.drawText(QPointF(durationRect_.left(), durationBaseline_), durationText());
}

}  // namespace lumivane
