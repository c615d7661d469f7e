#include "app/TransportBar.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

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

constexpr int sidePadding = 16;
constexpr int spacing = 10;
constexpr int centreSpacing = 4;
constexpr int playPadding = 10;
constexpr int meterWidth = 4;
constexpr int meterHeight = 24;

// The round play/pause button: a 46-point disc in the text colour (ink while hovered) inside a ring of
// the transport colour, scaled up a little while hovered.
class PlayButton : public ChromeButton {
public:
    PlayButton(std::function<void()> action, QWidget* parent) : ChromeButton(std::move(action), parent) {
        setObjectName(QStringLiteral("playButton"));
        setToolTip(QStringLiteral("Play / Pause (Space)"));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(56, 56);
    }

    void setPlaying(bool playing) {
        if (playing == playing_) return;
        playing_ = playing;
        update();
    }
    bool playing() const { return playing_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        const double grow = hoverBlend(QColor(0, 0, 0, 0), QColor(0, 0, 0, 255)).alphaF() * 0.05;
        painter.translate(centre);
        painter.scale(1 + grow, 1 + grow);
        painter.translate(-centre);
        const QRectF outer(centre.x() - 28, centre.y() - 28, 56, 56);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::transportColor());
        painter.drawEllipse(outer);
        painter.setPen(QPen(Palette::inkColor(0.05), 1));
        painter.setBrush(Qt::NoBrush);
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

TransportBar::TransportBar(EditorModel& editor, std::function<std::optional<double>()> zoom,
                           std::function<void(std::optional<double>)> setZoom, QWidget* parent)
    : QWidget(parent), editor_(editor), zoom_(std::move(zoom)), setZoom_(std::move(setZoom)) {
    setObjectName(QStringLiteral("transportBar"));
    setFixedHeight(barHeight);
    time_ = new TimecodeField([this](double seconds) { editor_.seek(seconds); }, this);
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
    next_->setObjectName(QStringLiteral("nextEdit"));
    loop_->setObjectName(QStringLiteral("loopButton"));
    fullScreen_->setObjectName(QStringLiteral("fullScreenButton"));

    // The output level meters: the left channel, then the right.
    meters_ = new QWidget(this);
    meters_->setObjectName(QStringLiteral("outputMeters"));
    meters_->setToolTip(QStringLiteral("Output level, left and right"));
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
        const double fps = editor_.project().fps;
        time_->setTime(fps > 0 ? double(frame) / fps : 0);
    });
    connect(&editor_, &EditorModel::projectChanged, this, &TransportBar::followProject);
    connect(&editor_, &EditorModel::isPlayingChanged, this,
            [this, play] { play->setPlaying(editor_.isPlaying()); });
    connect(&editor_, &EditorModel::loopChanged, this, [this] { loop_->setActive(editor_.loop()); });
    connect(&editor_, &EditorModel::viewerOnlyChanged, this, &TransportBar::followViewerOnly);
    connect(&ThemeStore::shared(), &ThemeStore::timeStyleChanged, this, [this] { update(); });
    play->setPlaying(editor_.isPlaying());
    loop_->setActive(editor_.loop());
    followProject();
    followViewerOnly();
}

QString TransportBar::zoomText() const { return transport::zoomLabel(zoom_ ? zoom_() : std::nullopt); }

QString TransportBar::durationText() const {
    const Project& project = editor_.project();
    return QStringLiteral("/ ") + timeInStyle(duration(project), project.fps);
}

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
    if (fps > 0) editor_.seek(editor_.playhead + frames / fps);
}

void TransportBar::chooseZoom() {
    QMenu menu(this);
    for (const transport::ZoomChoice& choice : transport::zoomChoices()) {
        QAction* action = menu.addAction(QString::fromLatin1(choice.label));
        connect(action, &QAction::triggered, this, [this, value = choice.value] {
            if (setZoom_) setZoom_(value);
            static_cast<ZoomLabel*>(zoomButton_)->setLabel(zoomText());
            layoutControls();
        });
    }
    menu.exec(zoomButton_->mapToGlobal(QPoint(0, zoomButton_->height())));
}

void TransportBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutControls();
}

void TransportBar::layoutControls() {
    const int centreY = height() / 2;
    const auto place = [centreY](QWidget* widget, int x) {
        const QSize size = widget->sizeHint().isValid() && widget->width() == 0 ? widget->sizeHint() : widget->size();
        widget->setGeometry(x, centreY - size.height() / 2, size.width(), size.height());
        return x + size.width();
    };
    for (QWidget* widget : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(back_),
                            static_cast<QWidget*>(forward_), static_cast<QWidget*>(next_),
                            static_cast<QWidget*>(loop_), static_cast<QWidget*>(fullScreen_)})
        widget->resize(widget->sizeHint());
    time_->resize(time_->sizeHint());

    // Lower layer: the time group on the left, the tools on the right.
    place(time_, sidePadding + TimecodeField::leadingPadding);
    int x = width() - sidePadding;
    for (QWidget* widget : {static_cast<QWidget*>(fullScreen_), zoomButton_, meters_, static_cast<QWidget*>(loop_)}) {
        x -= widget->width();
        place(widget, x);
        x -= spacing;
    }
    // Upper layer: the transport controls, centred over the whole width.
    const int total = previous_->width() + back_->width() + play_->width() + 2 * playPadding + forward_->width() +
                      next_->width() + 4 * centreSpacing;
    x = (width() - total) / 2;
    x = place(previous_, x) + centreSpacing;
    x = place(back_, x) + centreSpacing + playPadding;
    x = place(play_, x) + playPadding + centreSpacing;
    x = place(forward_, x) + centreSpacing;
    place(next_, x);
}

void TransportBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(monospacedFont(11.5));
    painter.setPen(Palette::textFaintColor());
    const QRect box(time_->geometry().right() + 1 + spacing, 0, width() / 2, height());
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, durationText());
}

}  // namespace lumivane
