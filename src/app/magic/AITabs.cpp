/*
 * Builds the strip of assistant tabs and handles its clicks and arrow keys. Both paths only emit
 * selected with the wanted tab; the highlight moves when setSelection is called, which stores the
 * tab and switches each button on or off. AITab paints itself from that flag, the hover blend and
 * the keyboard focus, and hands left and right to the strip it sits in.
 */
#include "app/magic/AITabs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/magic/AppLogo.h"
#include "app/magic/MagicNoteView.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

// The order on screen from left to right, and the order in which the arrow keys walk.
constexpr std::array<MagicAgentTab, 3> order{MagicAgentTab::claude, MagicAgentTab::chatgpt, MagicAgentTab::local};
constexpr double iconSide = 15;
constexpr double iconGap = 6;

QFont tabFont() { return interfaceFont(11.5, QFont::DemiBold); }

// Built from pointer and length, so the text needs no terminating zero.
QString tabTitle(MagicAgentTab tab) {
    const auto text = title(tab);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

AITab::AITab(MagicAgentTab tab, QIcon logo, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), tab_(tab), logo_(std::move(logo)) {
    setObjectName(QStringLiteral("tab.") + QString::fromLatin1(rawValue(tab).data()));
    setAccessibleName(tabTitle(tab));
    setFocusPolicy(Qt::TabFocus);
    setCheckable(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AITab::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    update();
}

QSize AITab::sizeHint() const {
    const int text = QFontMetrics(tabFont()).horizontalAdvance(tabTitle(tab_));
    // A title 50 wide gives 15 + 6 + 50 + 12 = 83, the 12 being spare room around icon and text.
    return {static_cast<int>(iconSide + iconGap) + text + 12, AITabs::tabHeight};
}

void AITab::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half the 1 wide pen, so the outline isn't cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    if (on_) {
        painter.fillPath(shape, Palette::raisedColor());
        painter.setPen(QPen(Palette::inkColor(0.1), 1));
        painter.drawPath(shape);
    }
    const QColor ink = on_ ? Palette::textColor() : hoverBlend(Palette::textDimColor(), Palette::textColor());
    const QString title = tabTitle(tab_);
    const double textWidth = QFontMetricsF(tabFont()).horizontalAdvance(title);
    // Centres icon, gap and title as one group: at width 120 with a title 50 wide, left is (120 -
    // 71) / 2 = 24.5.
    const double left = (width() - (iconSide + iconGap + textWidth)) / 2;
    const QRectF icon(left, (height() - iconSide) / 2, iconSide, iconSide);
    // A tab with an agent kind shows that agent's logo; one without shows the local symbol in the
    // text's ink.
    if (const auto kind = kindOf(tab_)) {
        // Saved and restored so that the logo's opacity doesn't carry over to the title.
        painter.save();
        painter.setOpacity(on_ ? 1.0 : 0.8);
        AppLogo::paint(painter, icon, *kind, logo_);
        painter.restore();
    } else {
        Glyph::paint(painter, icon.translated(0, -1.5), MagicNoteView::localSymbol, 12.5, QFont::DemiBold, ink);
    }
    painter.setFont(tabFont());
    painter.setPen(ink);
    // The 2 extra keep rounding from clipping the last letter.
    painter.drawText(QRectF(icon.right() + iconGap, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (keyboardFocus() && hasFocus()) {
        painter.setPen(QPen(Palette::accentColor(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

void AITab::keyPressEvent(QKeyEvent* event) {
    // The cast gives null under any other parent, and the arrows then go to the base class like
    // other keys.
    auto* strip = qobject_cast<AITabs*>(parentWidget());
    if (strip && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        strip->step(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    ChromeButton::keyPressEvent(event);
}

AITabs::AITabs(AgentConnect* connections, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("aiTabs"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(2);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const MagicAgentTab tab = order[i];
        const QIcon logo = kindOf(tab) ? AppLogo::appIcon(*kindOf(tab), connections) : QIcon();
        // The button is a child of the strip, which deletes it, so the captured this stays valid
        // for its clicks.
        buttons_[i] = new AITab(tab, logo, [this, tab] { emit selected(tab); }, this);
        row->addWidget(buttons_[i], 1);
    }
    setFixedHeight(tabHeight + 6);
    // Lights the initial tab, as the buttons were made without being told.
    setSelection(selection_);
}

// Emits no signal, so it can be called from a handler of selected without looping.
void AITabs::setSelection(MagicAgentTab tab) {
    selection_ = tab;
    for (AITab* button : buttons_) button->setOn(button->tab() == tab);
}

AITab* AITabs::button(MagicAgentTab tab) const {
    for (AITab* b : buttons_)
        if (b->tab() == tab) return b;
    return nullptr;
}

void AITabs::step(int by) {
    // The search has no end test: selection_ must be one of the tabs in order.
    std::size_t at = 0;
    while (order[at] != selection_) ++at;
    // by + 3 keeps the sum from going negative before the unsigned cast. From the first tab, -1
    // gives (0 + 3 + 2) % 3 = 2, the last one, and +1 gives (0 + 3 + 4) % 3 = 1.
    const std::size_t next = (at + order.size() + static_cast<std::size_t>(by + 3)) % order.size();
    emit selected(order[next]);
    // The focus follows the tab, so the next arrow key reaches the new button. The Tab reason
    // marks it as a keyboard move.
    if (AITab* b = button(order[next])) b->setFocus(Qt::TabFocusReason);
}

void AITabs::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath strip;
    strip.addRoundedRect(QRectF(rect()), 9, 9);
    painter.fillPath(strip, Palette::bgColor());
}

}  // namespace lumivane
