#include "editor/AlertWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "editor/DisplayClock.h"
#include "editor/WindowLookup.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/ThemedScrollBars.h"

namespace lumivane {

namespace {

constexpr int alertWidth = 380;
// The application's icon: its size, the room between it and the texts, and how far the title's top
// stands below the icon's.
constexpr int iconSize = 64;
constexpr int iconGap = 16;
constexpr int titleBelowIcon = 5;

QString css(const QColor& color) { return color.name(QColor::HexArgb); }

// Lines too short to show before the texts scroll, and the window manager's title bar before one is known.
constexpr int minimumTextHeight = 60;
constexpr int defaultFrameHeight = 40;

// The text with every word wider than `width` made breakable after each character (a zero-width space),
// so that wrapping never runs a long file name past the label's edge; other words wrap as they were.
QString breakingLongWords(const QString& text, const QFont& font, int width) {
    const QFontMetrics metrics(font);
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QString word = text.mid(start, end - start);
        if (metrics.horizontalAdvance(word) <= width) {
            result += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                result += word[i];
                if (!word[i].isHighSurrogate() && i + 1 < word.size()) result += QChar(0x200B);
            }
        }
        while (end < text.size() && text[end].isSpace()) result += text[end++];
        start = end;
    }
    return result;
}

bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// How far back a timestamp still counts as input typed before the alert could be read. The window system's
// times are 32 bits of milliseconds and wrap; a time further back (or ahead) is taken for another clock's
// and left to the rule of the alert's exposure.
constexpr std::uint32_t typedAheadSpan = 10'000;

// How long after the alert appears input still counts as typed ahead: nobody reads an alert and answers
// it this fast, while a Return typed right after the key that asked for it arrives within it once the
// window system has shown the alert quicker than the hand lifts (an alert can be on screen 10 ms after
// Ctrl+N).
constexpr std::uint32_t readingSpan = 150;

// The alert's check box, drawn in the theme: a rounded box on the field colour, filled with the accent
// and a black tick while ticked, and its title beside it.
class AlertCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {boxSize + boxGap + metrics.horizontalAdvance(text()) + 2, std::max(boxSize, metrics.height()) + 4};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(0.5, (height() - boxSize) / 2.0 + 0.5, boxSize - 1, boxSize - 1);
        painter.setPen(QPen(isChecked() ? Palette::accentColor().darker(115) : Palette::inkColor(0.3), 1));
        painter.setBrush(isChecked() ? Palette::accentColor() : Palette::fieldColor());
        painter.drawRoundedRect(box, 3.5, 3.5);
        if (isChecked()) Glyph::paint(painter, box, "checkmark", 11, QFont::Bold, QColor(0, 0, 0));
        painter.setPen(Palette::textColor());
        painter.setFont(font());
        painter.drawText(QRect(boxSize + boxGap, 0, width() - boxSize - boxGap, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static constexpr int boxSize = 14;
    static constexpr int boxGap = 7;
};

}  // namespace

AlertWindow::AlertWindow(const LumivaneAlert& alert, QWidget* owner)
    : QDialog(nullptr), alert_(alert), owner_(owner ? owner : applicationMainWindow()) {
    // The platform adds an "OK" to an alert without buttons.
    if (alert_.buttons.empty()) alert_.addButton("OK");
    setObjectName("alert");
    setWindowTitle(QStringLiteral("Lumivane"));
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose, false);
    buildContent();
    styleButtons();
    // Styled buttons may need more than the usual width (three long titles do): the alert widens to fit
    // them, and its height follows the wrapped texts at that width.
    int needed = 40;  // the side margins
    for (QPushButton* button : buttons_) {
        button->ensurePolished();
        needed += button->sizeHint().width() + 8;
    }
    // The check box's title stays on one line: the alert widens to it too.
    const int iconColumn = baseWidth() - alertWidth;
    if (checkBox_) needed = std::max(needed, 40 + iconColumn + checkBox_->sizeHint().width());
    setFixedWidth(std::max(baseWidth(), needed));
    fitHeight(width() - 40 - iconColumn);
    DisplayClock::watch();
    qApp->installEventFilter(this);
}

AlertWindow::~AlertWindow() { qApp->removeEventFilter(this); }

int AlertWindow::baseWidth() const { return alertWidth + (alert_.showsAppIcon ? iconSize + iconGap : 0); }

void AlertWindow::buildContent() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(6);

    // The texts stand in a column that scrolls when the screen can't hold them all; with the icon, the
    // column stands beside it, the title's top a little below the icon's.
    textBox_ = new QWidget;
    textBox_->setObjectName("texts");
    auto* texts = new QVBoxLayout(textBox_);
    texts->setSpacing(6);
    texts->setContentsMargins(0, alert_.showsAppIcon ? titleBelowIcon : 0, 0, 0);
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName("textScroller");
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setWidgetResizable(true);
    scroller_->setWidget(textBox_);
    scroller_->viewport()->setAutoFillBackground(false);
    themeScrollBars(*scroller_);
    textBox_->setAutoFillBackground(false);
    if (alert_.showsAppIcon) {
        auto* top = new QHBoxLayout;
        top->setSpacing(iconGap);
        icon_ = new QLabel(this);
        icon_->setObjectName("icon");
        icon_->setFixedSize(iconSize, iconSize);
        const QIcon appIcon = QGuiApplication::windowIcon();
        if (!appIcon.isNull()) icon_->setPixmap(appIcon.pixmap(QSize(iconSize, iconSize), devicePixelRatioF()));
        top->addWidget(icon_, 0, Qt::AlignTop);
        top->addWidget(scroller_, 1, Qt::AlignTop);
        column->addLayout(top);
    } else {
        column->addWidget(scroller_);
    }

    auto* message = new QLabel(QString::fromStdString(alert_.messageText), textBox_);
    message->setObjectName("message");
    message->setWordWrap(true);
    QFont bold = message->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    message->setFont(bold);
    texts->addWidget(message);

    if (!alert_.informativeText.empty()) {
        auto* informative = new QLabel(QString::fromStdString(alert_.informativeText), textBox_);
        informative->setObjectName("informative");
        informative->setWordWrap(true);
        QPalette dim = informative->palette();
        dim.setColor(QPalette::WindowText, Palette::textDimColor());
        informative->setPalette(dim);
        texts->addWidget(informative);
    }
    if (!alert_.notes.empty()) {
        // "What’s new" in semibold, then each line as a bullet, a tab and the line, hanging under the
        // bullet as it wraps.
        QString html = QStringLiteral("<div style='font-weight:600'>What\u2019s new</div>");
        for (const std::string& line : alert_.notes)
            html += QStringLiteral("<div style='margin-left:12px; text-indent:-12px; margin-top:4px; color:%1'>"
                                   "\u2022&nbsp;&nbsp;%2</div>")
                        .arg(Palette::textDimColor().name(), QString::fromStdString(line).toHtmlEscaped());
        notes_ = new QLabel(html, textBox_);
        notes_->setObjectName("notes");
        notes_->setTextFormat(Qt::RichText);
        notes_->setWordWrap(true);
        QFont small = notes_->font();
        small.setPointSizeF(small.pointSizeF() - 1);
        notes_->setFont(small);
        texts->addSpacing(4);
        texts->addWidget(notes_);
    }
    if (!alert_.checkBoxTitle.empty()) {
        checkBox_ = new AlertCheckBox(QString::fromStdString(alert_.checkBoxTitle), textBox_);
        checkBox_->setObjectName("checkBox");
        checkBox_->setChecked(alert_.checkBoxTicked);
        texts->addSpacing(6);
        texts->addWidget(checkBox_);
    }
    column->addSpacing(12);

    // The first button stands rightmost, the others to its left in order.
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    for (std::size_t i = 0; i < alert_.buttons.size(); ++i) {
        const auto& wanted = alert_.buttons[i];
        auto* button = new QPushButton(QString::fromStdString(wanted.title), this);
        button->setAutoDefault(false);
        button->setDefault(i == 0);
        if (!wanted.shortcut.empty()) button->setShortcut(QKeySequence(QString::fromStdString(wanted.shortcut)));
        const int response = LumivaneAlert::firstButtonReturn + static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, response] { done(response); });
        buttons_.push_back(button);
    }
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) row->addWidget(*it);
    column->addLayout(row);
}

// The alert's height is what its texts take at the width they are shown, wrapped (a name too long for a
// line is broken where it must be); when that is more than the screen holds, the texts scroll instead.
// The platform's own fit would measure the texts at their widest wish and cap a window at two thirds of
// the screen, cutting them off.
void AlertWindow::fitHeight(int textWidth) {
    for (QLabel* label : textBox_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label != notes_) label->setText(breakingLongWords(label->text(), label->font(), textWidth));
    fitNotes(textWidth);
    const int needed = textBox_->layout()->totalHeightForWidth(textWidth);
    scroller_->setFixedHeight(needed);
    layout()->invalidate();
    const int excess = layout()->totalSizeHint().height() - heightLimit();
    if (excess > 0) {
        scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        fitNotes(textWidth - scroller_->verticalScrollBar()->sizeHint().width());
        scroller_->setFixedHeight(std::max(needed - excess, minimumTextHeight));
        layout()->invalidate();
    }
    setFixedHeight(layout()->totalSizeHint().height());
}

int AlertWindow::heightLimit() const {
    const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return std::numeric_limits<int>::max();
    // The window manager's frame around the alert, as it frames the owner; before any window is framed,
    // a title bar's worth.
    int frame = defaultFrameHeight;
    if (owner_ && owner_->isVisible()) frame = std::max(frame, owner_->frameGeometry().height() - owner_->height());
    return screen->availableGeometry().height() - frame;
}

// A wrapped rich-text label under-counts its block margins: the notes are given the height their text
// takes at the width they are shown.
void AlertWindow::fitNotes(int textWidth) {
    if (!notes_) return;
    QTextDocument measure;
    measure.setDefaultFont(notes_->font());
    measure.setDocumentMargin(0);
    measure.setHtml(notes_->text());
    measure.setTextWidth(textWidth);
    notes_->setMinimumHeight(static_cast<int>(std::ceil(measure.size().height())) + 2);
}

bool AlertWindow::checkBoxTicked() const { return checkBox_ && checkBox_->isChecked(); }

// The default button on the accent with a black title; the others on the theme's button colour.
void AlertWindow::styleButtons() {
    setStyleSheet(QStringLiteral("QDialog#alert { background: %1; }"
                                 "QLabel { color: %2; background: transparent; }"
                                 "QLabel#informative { color: %3; }")
                      .arg(css(Palette::panelColor()), css(Palette::textColor()), css(Palette::textDimColor())));
    const QString shape = QStringLiteral("border-radius: 6px; padding: 5px 16px; min-width: 64px; border: 1px solid %1;")
                              .arg(css(Palette::inkColor(0.08)));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        QPushButton* button = buttons_[i];
        if (i == 0)
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #000000; %2 }"
                                                 "QPushButton:pressed { background: %3; }")
                                      .arg(css(Palette::accentColor()), shape, css(Palette::accentColor().darker(115))));
        else
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; %3 }"
                                                 "QPushButton:hover { background: %4; }")
                                      .arg(css(Palette::buttonColor()), css(Palette::textColor()), shape,
                                           css(Palette::buttonHoverColor())));
    }
}

QPushButton* AlertWindow::button(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return nullptr;
    return buttons_[static_cast<std::size_t>(index)];
}

QPoint AlertWindow::placement(const QRect& owner, const QSize& alert) {
    const double centreX = owner.x() + owner.width() / 2.0;
    const double centreY = owner.y() + owner.height() / 2.0;
    return {static_cast<int>(std::round(centreX - alert.width() / 2.0)),
            static_cast<int>(std::round(centreY - 0.1 * owner.height() - alert.height() / 2.0))};
}

int AlertWindow::cancelResponse(const LumivaneAlert& alert) {
    for (std::size_t i = 0; i < alert.buttons.size(); ++i)
        if (alert.buttons[i].title == "Cancel" || alert.buttons[i].shortcut == "Escape")
            return LumivaneAlert::firstButtonReturn + static_cast<int>(i);
    return LumivaneAlert::firstButtonReturn + static_cast<int>(alert.buttons.size());
}

void AlertWindow::placeOverOwner() {
    if (!owner_ || !owner_->isVisible()) return;
    QPoint at = placement(owner_->frameGeometry(), frameGeometry().size());
    // A tall alert over a low owner would reach past the screen's top or bottom: it keeps inside.
    if (const QScreen* screen = owner_->screen()) {
        const QRect room = screen->availableGeometry();
        at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - frameGeometry().height())));
    }
    move(at);
}

int AlertWindow::runModal() {
    placeOverOwner();
    return exec();
}

void AlertWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame is known once shown; the alert keeps its place over the owner.
    placeOverOwner();
    raise();
    activateWindow();
    if (windowHandle() && windowHandle()->isExposed()) exposed();
}

void AlertWindow::exposed() {
    if (exposed_) return;
    exposed_ = true;
    exposedAt_ = DisplayClock::now();
    // One more turn of the event loop: what was queued before the window appeared is dropped meanwhile.
    QTimer::singleShot(0, this, [this] { acceptingInput_ = true; });
}

void AlertWindow::reject() { done(cancelResponse(alert_)); }

bool AlertWindow::isOwnInput(QObject* receiver, const QEvent* event) const {
    if (!isInputEvent(event->type())) return false;
    if (receiver == windowHandle()) return true;
    auto* widget = qobject_cast<QWidget*>(receiver);
    return widget && (widget == this || isAncestorOf(widget));
}

bool AlertWindow::typedAhead(const QEvent* event) const {
    if (!exposedAt_) return false;
    const auto* input = dynamic_cast<const QInputEvent*>(event);
    if (!input || input->timestamp() == 0) return false;  // no time given: only the exposure rule holds
    // Made before the alert appeared, or before it could be read once it had, however late it comes.
    const std::uint64_t readable = *exposedAt_ + readingSpan;
    const std::uint32_t age = static_cast<std::uint32_t>(readable) - static_cast<std::uint32_t>(input->timestamp());
    return age > 0 && age <= typedAheadSpan + readingSpan;
}

QPushButton* AlertWindow::returnButton() const {
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focusMoved_ && focused && std::find(buttons_.begin(), buttons_.end(), focused) != buttons_.end()) return focused;
    return buttons_.empty() ? nullptr : buttons_.front();
}

bool AlertWindow::isReturn(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && held == Qt::NoModifier;
}

bool AlertWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!exposed_ && event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        exposed();
    if (event->type() == QEvent::FocusIn && exposed_) {
        // The person moving the focus (Tab, Shift+Tab, a press that didn't click): Return follows it.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && isAncestorOf(widget) &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
             reason == Qt::ShortcutFocusReason))
            focusMoved_ = true;
    }
    if (isOwnInput(watched, event) && (!acceptingInput_ || typedAhead(event))) return true;
    if (isOwnInput(watched, event) && isReturn(event)) {
        // Return presses the button the person has moved the focus to, else the first: never a button
        // other than the one drawn focused.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (QPushButton* button = returnButton()) button->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lumivane
