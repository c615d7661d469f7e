/*
 * Paints the toolbar capsule and the status line beside it, working from a stored snapshot of
 * inputs instead of asking for state while drawing. refresh() takes a new snapshot through the
 * inputs hook, derives the texts with the magic_button functions, starts or stops the fade and the
 * spinner timer, then lays out and repaints. The nested capsule reads the owner's snapshot when it
 * measures and paints, and sends its clicks to press(). Size follows from the current texts, so
 * place() has to run after every change to them.
 */
#include "app/MagicButton.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTime>

#include "settings/ChromeButton.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "assistant/show/MagicAnchors.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr int capsuleHeight = 26;
constexpr int sidePadding = 11;
constexpr int glyphBox = 12;
constexpr int gap = 5;
constexpr int statusGap = 8;
constexpr int statusFadeMs = 200;

QFont titleFont() { return interfaceFont(11.5, QFont::DemiBold); }

// Measures the icon, gap and title as paintEvent() lays them out; a change to one needs the same
// change in the other, or the row is no longer centred.
int rowWidth(const QString& title) { return glyphBox + gap + QFontMetrics(titleFont()).horizontalAdvance(title); }

}  // namespace

// Being nested, it may read the owner's private inputs_, so there is no second copy of the state
// to keep in step.
class MagicButton::Capsule : public ChromeButton {
public:
    Capsule(MagicButton& owner) : ChromeButton([&owner] { owner.press(); }, &owner), owner_(owner) {
        setObjectName(QStringLiteral("magicButton"));
        setFocusPolicy(Qt::TabFocus);
    }

    bool showsStop() const { return magic_button::isWorking(owner_.inputs_) && hovering(); }

    QSize sizeHint() const override {
        const auto worker = magic_button::workerName(owner_.inputs_);
        // The wider of the normal title and "Stop" sets the width, so the capsule does not change
        // size when the pointer enters or leaves during work.
        const int widest = std::max(rowWidth(worker.value_or(magic_button::idleTitle())), rowWidth(QStringLiteral("Stop")));
        return {widest + 2 * sidePadding, capsuleHeight};
    }

protected:
    void enterEvent(QEnterEvent* event) override {
        ChromeButton::enterEvent(event);
        // The title and icon depend on hovering as well as on the inputs, so crossing the edge
        // needs a repaint even when no input changed.
        update();
    }
    void leaveEvent(QEvent* event) override {
        ChromeButton::leaveEvent(event);
        update();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(magic_button::opacity(owner_.inputs_));
        // The one-pixel outline is centred on its path: half a pixel in, it covers exactly the
        // outermost pixel row instead of being cut in half at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, hoverBlend(Palette::inkColor(0.08), Palette::inkColor(0.14)));
        painter.setPen(QPen(Palette::inkColor(0.05), 1));
        painter.drawPath(capsule);

        const bool stop = showsStop();
        const auto worker = magic_button::workerName(owner_.inputs_);
        const QString title = stop ? QStringLiteral("Stop") : worker.value_or(magic_button::idleTitle());
        // The row is centred by the title shown now, so a short "Stop" in a capsule sized for a
        // longer name gets equal space on both sides.
        const double left = (width() - rowWidth(title)) / 2.0;
        const QRectF icon(left, (height() - glyphBox) / 2.0, glyphBox, glyphBox);
        if (stop) {
            Glyph::paint(painter, icon, "stop.fill", 9, QFont::DemiBold, Palette::accentColor());
        } else if (worker) {
            // A small spinner: an arc turning with the clock.
            painter.setPen(QPen(Palette::textColor(), 1.4, Qt::SolidLine, Qt::RoundCap));
            // One degree per 3 ms makes a full turn in 1080 ms, about 17 degrees between two 50 ms
            // ticks. A day is a whole number of turns, so midnight causes no jump. drawArc()
            // counts sixteenths of a degree counter-clockwise, hence the factor 16 and the minus
            // sign for a clockwise turn; 270 leaves a quarter open.
            const int angle = int((QTime::currentTime().msecsSinceStartOfDay() / 3) % 360);
            painter.drawArc(icon.adjusted(2.5, 2.5, -2.5, -2.5), -angle * 16, 270 * 16);
        } else {
            // Only the presence of a ready text picks the icon; its wording plays no part.
            Glyph::paint(painter, icon, owner_.inputs_.ready ? "sparkles" : "wand.and.sparkles", 11, QFont::DemiBold,
                         Palette::textColor());
        }
        painter.setFont(titleFont());
        painter.setPen(Palette::textColor());
        // The rectangle is deliberately roomy: with left alignment only its left edge places the
        // title.
        painter.drawText(QRectF(icon.right() + gap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    }

private:
    MagicButton& owner_;
};

MagicButton::MagicButton(Hooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("magicItem"));
    // The capsule must exist before the timer connection and refresh() below, which both use it.
    // Its constructor only stores the reference to this half-built owner.
    capsule_ = new Capsule(*this);
    // The capsule is registered, not the whole widget, so a pointer aimed at this key lands on the
    // button and not on the status text.
    MagicAnchors::put(QStringLiteral("magicButton"), capsule_);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    fade_.setDuration(statusFadeMs);
    fade_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&fade_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Runs only when the fade reaches its end, not on the stop() in refresh(). With the old text
    // gone sizeHint() may shrink, so the layout is redone.
    connect(&fade_, &QVariantAnimation::finished, this, [this] {
        fading_.clear();
        place();
        update();
    });
    spin_.setInterval(50);
    connect(&spin_, &QTimer::timeout, capsule_, qOverload<>(&QWidget::update));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && hooks_.refreshConnections) hooks_.refreshConnections();
    });
    refresh();
}

void MagicButton::refresh() {
    // Without a hook the default inputs apply: idle title, no status, and a dimmed, disabled
    // capsule because there is no material.
    inputs_ = hooks_.inputs ? hooks_.inputs() : MagicButtonInputs{};
    const QString status = magic_button::shownStatus(magic_button::statusText(inputs_));
    // Comparing the shortened text keeps a refresh that changes nothing visible from restarting a
    // running fade.
    if (status != status_) {
        // Each new text replaces the old with a cross-fade; a change mid-fade starts from what is shown.
        fading_ = status_;
        status_ = status;
        // start() does nothing on a running animation, so it is stopped first to begin again at 0.
        fade_.stop();
        // A hidden button takes the new text at once; dropping the old one also stops sizeHint()
        // from reserving room for it.
        if (isVisible()) fade_.start();
        else fading_.clear();
    }
    capsule_->setEnabled(magic_button::enabled(inputs_));
    capsule_->setToolTip(magic_button::toolTip(inputs_));
    // The timer runs under the same condition that makes paintEvent() draw the spinner, so an idle
    // button causes no periodic repaints.
    if (magic_button::workerName(inputs_)) spin_.start();
    else spin_.stop();
    place();
    update();
    capsule_->update();
}

void MagicButton::press() {
    // Decided by the last snapshot, the one the capsule was painted from. Returning here keeps a
    // stopping press from also opening the popover.
    if (magic_button::isWorking(inputs_)) {
        if (hooks_.stop) hooks_.stop();
        return;
    }
    if (hooks_.refreshConnections) hooks_.refreshConnections();
    if (hooks_.open) hooks_.open();
}

QWidget* MagicButton::capsule() const { return capsule_; }

QString MagicButton::title() const {
    if (static_cast<Capsule*>(capsule_)->showsStop()) return QStringLiteral("Stop");
    return magic_button::workerName(inputs_).value_or(magic_button::idleTitle());
}

double MagicButton::statusOpacity() const {
    // Outside a fade the text is fully shown, whatever value the animation last held.
    return fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : 1.0;
}

QSize MagicButton::sizeHint() const {
    // While a text fades out, the line keeps room for the wider of the two.
    const QFontMetrics metrics(monospacedDigitFont(11.5));
    // With the new text 80 wide and the fading one 120, the line takes 120 plus the gap of 8, so
    // 128. With both empty the gap goes too and only the capsule remains.
    const int text = std::max(metrics.horizontalAdvance(status_), fading_.isEmpty() ? 0 : metrics.horizontalAdvance(fading_));
    const int statusWidth = text == 0 ? 0 : text + statusGap;
    const QSize capsule = capsule_->sizeHint();
    return {statusWidth + capsule.width(), capsule.height()};
}

void MagicButton::place() {
    const QSize capsule = capsule_->sizeHint();
    // The size is set first because the next line reads width() to pin the capsule to the right
    // edge.
    setFixedSize(sizeHint());
    capsule_->setGeometry(width() - capsule.width(), 0, capsule.width(), capsule.height());
}

void MagicButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (hooks_.refreshConnections) hooks_.refreshConnections();
}

void MagicButton::paintEvent(QPaintEvent*) {
    if (status_.isEmpty() && fading_.isEmpty()) return;
    QPainter painter(this);
    painter.setFont(monospacedDigitFont(11.5));
    const QRect line(0, 0, capsule_->x() - statusGap, height());
    const double share = statusOpacity();
    auto draw = [&](const QString& text, double opacity) {
        if (text.isEmpty() || opacity <= 0) return;
        QColor colour = Palette::textColor();
        // The line never exceeds 60 % opacity. At a share of 0.25 the old text is drawn at 0.45
        // and the new one at 0.15.
        colour.setAlphaF(0.6 * opacity);
        painter.setPen(colour);
        painter.drawText(line, Qt::AlignVCenter | Qt::AlignLeft, text);
    };
    if (!fading_.isEmpty()) draw(fading_, 1 - share);
    draw(status_, share);
}

}  // namespace lumivane
