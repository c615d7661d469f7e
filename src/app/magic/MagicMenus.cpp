/*
 * Draws a round symbol button and builds two menus, of ready ideas and of past prompts, that hand
 * the picked text to a callback. The makers return a menu that is not yet shown; popUpUnder places
 * and opens it. A past prompt travels from a HistoryRow's mouse release through the pick callback,
 * which closes the menu before passing the text on. Both menus delete themselves on closing, so a
 * fresh one is made for each opening.
 */
#include "app/magic/MagicMenus.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidgetAction>

#include <cmath>

#include "editor/EditorModel.h"
#include "settings/ActionItem.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"

namespace lumivane {

namespace {

constexpr int menuDrop = 12;
constexpr int visibleHistoryRows = 8;

// A symbol of ours as a menu item's icon, drawn in the menu's text colour.
QIcon symbolIcon(const QString& symbol, const QColor& color) {
    // At a pixel ratio of 2, 32 pixels are 16 units across, hence the 16 by 16 box below; the
    // ratio must be set before the painter starts.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Glyph::paint(painter, QRectF(0, 0, 16, 16), symbol.toStdString(), 11, QFont::Normal, color);
    // The painter must let go of the pixmap before the icon shares it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace

MenuIcon::MenuIcon(QString symbol, QString toolTip, std::function<void()> action, QWidget* parent)
    : ChromeButton(std::move(action), parent), symbol_(std::move(symbol)) {
    setToolTip(toolTip);
    // The button shows a symbol and no text, so the tooltip also serves as its name for screen
    // readers.
    setAccessibleName(toolTip);
    // Reached by Tab only: a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void MenuIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hoverBlend(Palette::inkColor(0.07), Palette::inkColor(0.12)));
    painter.drawEllipse(QRectF(rect()));
    const QColor ink = hoverBlend(Palette::chipColor(), Palette::textColor());
    Glyph::paint(painter, QRectF(rect()), symbol_.toStdString(), 11, QFont::DemiBold, ink);
}

// Counts only points within the drawn disc. On a button 24 wide, a point near the corner at (1, 1)
// lies about 15.6 from the centre, beyond the radius of 12, and misses.
bool MenuIcon::hitButton(const QPoint& position) const {
    const QPointF d = QPointF(position) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= width() / 2.0;
}

// Returns at once, with the menu still open. An anchor 24 high puts the menu's top 36 below the
// anchor's own; when the anchor is null or hidden and has no useful place on screen, the mouse
// position is used.
void popUpUnder(QMenu& menu, QWidget* anchor) {
    if (anchor && anchor->isVisible() && anchor->window() && anchor->window()->isVisible()) {
        menu.popup(anchor->mapToGlobal(QPoint(0, anchor->height() + menuDrop)));
        return;
    }
    menu.popup(QCursor::pos());
}

QMenu* makeIdeasMenu(const std::vector<IdeaSection>& sections, std::function<void(const QString&)> use,
                     QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The menu goes once it is closed, so a caller must not keep a plain pointer to it; one that
    // is never opened goes with its parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("ideasMenu"));
    // Read once: the icons are pixmaps and do not follow a later change of palette.
    const QColor ink = menu->palette().color(QPalette::Text);
    bool first = true;
    for (const IdeaSection& section : sections) {
        if (!first) menu->addSeparator();
        first = false;
        menu->addSection(section.title);
        for (const IdeaRow& row : section.rows) {
            // Each item holds its own copy of the callback and the prompt, so the sections need
            // not outlive this call.
            auto* item = new ActionItem(row.name, true, false, [use, prompt = row.prompt] { use(prompt); }, menu);
            item->setIcon(symbolIcon(row.symbol, ink));
            // An icon holds only pixels, so the symbol's name is kept as the item's data.
            item->setData(row.symbol);
            menu->addAction(item);
        }
    }
    return menu;
}

// --- History -----------------------------------------------------------------------------------------

QString HistoryRow::badge(const std::string& tab) {
    // A tab string that tabFromRaw does not know gives an empty badge, and the constructor then
    // hides the pill.
    if (const auto known = tabFromRaw(tab)) return QString::fromUtf8(title(*known).data(), static_cast<qsizetype>(title(*known).size()));
    return {};
}

// Lays itself out by hand at a fixed size, from right to left: the pill first, since its left edge
// limits the text. At width 300 with a badge 40 wide, the pill is 54 wide at x 232, and the text
// runs from 14 to 224, leaving 8 between them.
HistoryRow::HistoryRow(MagicHistory::Entry entry, std::function<void(const QString&)> pick, int width, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), pick_(std::move(pick)) {
    setAttribute(Qt::WA_Hover);
    const QString full = QString::fromStdString(entry_.text);
    const QString wrapped = wrapHistoryText(full);
    const QFont font = QApplication::font("QMenu");
    const QFontMetricsF metrics(font);
    const int lines = static_cast<int>(wrapped.count(QLatin1Char('\n'))) + 1;
    // The 8 is a margin of 4 above and below the text: two lines of 17 give a height of 42.
    const int height = static_cast<int>(std::ceil(metrics.height() * lines)) + 8;
    resize(width, height);
    setFixedSize(width, height);

    pill_ = new QWidget(this);
    badge_ = new QLabel(badge(entry_.tab), pill_);
    badge_->setFont(interfaceFont(11, QFont::DemiBold));
    badge_->setAlignment(Qt::AlignCenter);
    const int badgeWidth = badge_->sizeHint().width();
    // Without a badge the hidden pill still counts as 14 wide, so the text stops short of the
    // right edge all the same.
    const int pillWidth = (badge_->text().isEmpty() ? 0 : badgeWidth) + 14;
    pill_->setGeometry(width - 14 - pillWidth, (height - 18) / 2, pillWidth, 18);
    badge_->setGeometry(0, 0, pillWidth, 18);
    pill_->setVisible(!badge_->text().isEmpty());

    text_ = new QLabel(wrapped, this);
    text_->setFont(font);
    // Keeps a prompt that contains markup from being rendered as such.
    text_->setTextFormat(Qt::PlainText);
    text_->setGeometry(14, 4, pill_->x() - 22, height - 8);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setToolTip(full);
    // Comes last because it writes to all three child widgets.
    updateColors();
}

QString HistoryRow::shownText() const { return text_->text(); }
QString HistoryRow::badgeText() const { return badge_->text(); }

// Follows lit_, so it must run after each change of it. Lit text takes the highlight's text colour
// to stay readable on the fill from paintEvent; the pill's fill is the same either way.
void HistoryRow::updateColors() {
    const QPalette system = palette();
    const QColor label = system.color(QPalette::WindowText);
    const QColor selectedText = system.color(QPalette::HighlightedText);
    QColor secondary = label;
    secondary.setAlphaF(0.6);
    QPalette textPalette = text_->palette();
    textPalette.setColor(QPalette::WindowText, lit_ ? selectedText : label);
    text_->setPalette(textPalette);
    QPalette badgePalette = badge_->palette();
    badgePalette.setColor(QPalette::WindowText, lit_ ? selectedText : secondary);
    badge_->setPalette(badgePalette);
    QColor pillFill = label;
    pillFill.setAlphaF(0.1);
    pill_->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 9px;")
                             .arg(pillFill.red())
                             .arg(pillFill.green())
                             .arg(pillFill.blue())
                             .arg(pillFill.alphaF()));
}

void HistoryRow::paintEvent(QPaintEvent*) {
    // An unlit row paints no background, so the menu's own shows through.
    if (!lit_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath lit;
    lit.addRoundedRect(QRectF(rect()).adjusted(5, 1, -5, -1), 4, 4);
    painter.fillPath(lit, palette().color(QPalette::Highlight));
}

void HistoryRow::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    lit_ = true;
    updateColors();
    update();
}

void HistoryRow::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    lit_ = false;
    updateColors();
    update();
}

void HistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the row, so pressing and then dragging off cancels the pick.
    // The full text goes out, not the wrapped one shown.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && pick_)
        pick_(QString::fromStdString(entry_.text));
}

// Stacks the rows in a document inside a scroll area and fixes its own height to the first
// visibleRows of them. Heights are summed rather than multiplied because a row may have one line
// or two; with fewer entries than visibleRows, the list is as high as its content.
HistoryList::HistoryList(const std::vector<MagicHistory::Entry>& entries, int visibleRows,
                         std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent) {
    // Has no parent until setWidget below gives it to the scroll area; the rows are its children,
    // and rows_ merely points at them.
    auto* document = new QWidget;
    int top = 0;
    int shown = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* row = new HistoryRow(entries[i], pick, rowWidth, document);
        row->move(0, top);
        top += row->height();
        if (static_cast<int>(i) < visibleRows) shown += row->height();
        rows_.push_back(row);
    }
    // The scroll area does not resize the document, so its full size, hidden rows included, is set
    // here.
    document->setFixedSize(rowWidth, top);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(document);
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Strictly more: with 8 visible rows, 8 entries get no scroll bar and a ninth brings it.
    const bool more = static_cast<int>(entries.size()) > visibleRows;
    scroll_->setVerticalScrollBarPolicy(more ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    document->setAutoFillBackground(false);
    // The bar lies over the rows rather than beside them, so the list keeps the rows' width.
    const int barWidth = more ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    setFixedSize(rowWidth + barWidth, shown);
    scroll_->setGeometry(rect());
}

QMenu* makeHistoryMenu(const EditorModel& model, std::function<void(const QString&)> use, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("historyMenu"));
    menu->addSection(QStringLiteral("History"));
    // A copy taken now: the open menu does not follow later changes to the project. A missing
    // history and an empty one both lead to the placeholder below, whose action does nothing.
    std::vector<MagicHistory::Entry> entries;
    if (const auto& history = model.project().magicHistory)
        for (const auto& entry : *history) entries.push_back(entry);
    if (entries.empty()) {
        menu->addAction(new ActionItem(QStringLiteral("Prompts you send show up here."), false, false, [] {}, menu));
        return menu;
    }
    // The menu is held weakly: a pick closes it when it is still there, then the text goes out.
    QPointer<QMenu> weak(menu);
    auto pick = [weak, use](const QString& text) {
        // WA_DeleteOnClose deletes through deleteLater, so the row whose click runs this still
        // exists while the text is handed on.
        if (weak) weak->close();
        use(text);
    };
    auto* holder = new QWidgetAction(menu);
    // The list is made without a parent because the widget action takes ownership of it.
    holder->setDefaultWidget(new HistoryList(entries, visibleHistoryRows, pick));
    menu->addAction(holder);
    return menu;
}

}  // namespace lumivane
