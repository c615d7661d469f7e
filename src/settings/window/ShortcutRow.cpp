/*
 * Shows one action's line and turns clicks, keys and menu picks into calls on the recorder or the
 * store. The row keeps no copy of the binding: refresh() reads the store and rebuilds the widgets
 * at the right. It connects to no store signal itself, so its owner has to call refresh() after a
 * change. The hover and focus flags belong to the row and affect only the painting.
 */
#include "settings/window/ShortcutRow.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "settings/KeyboardFocus.h"
#include "settings/Palette.h"
#include "settings/ShortcutStore.h"
#include "settings/window/KeyCap.h"
#include "settings/window/SettingsText.h"
#include "settings/window/ShortcutRecorder.h"

namespace lumivane {

namespace {

// The accent dot of a changed row.
class ChangedDot : public QWidget {
public:
    ChangedDot() {
        setFixedSize(5, 5);
        setToolTip(QStringLiteral("Changed from the default"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::accentColor());
        painter.drawEllipse(QRectF(rect()));
    }
};

// The "Press keys…" capsule.
class RecordingChip : public SettingsText {
public:
    RecordingChip() : SettingsText(QStringLiteral("Press keys\u2026"), 11.5, QFont::DemiBold, &Palette::textColor) {
        setContentsMargins(10, 0, 10, 0);
        setFixedHeight(22);
        setObjectName("recordingChip");
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Palette::color(Palette::current().accent, 0.8), 1));
        painter.setBrush(Palette::color(Palette::current().accent, 0.25));
        // Half a pixel in, the 1 wide pen lies wholly inside the widget. At height 22 the box is
        // 21 high, so the radius of 10.5 makes the ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Two painters must not be active on one widget, so this one ends before the base class
        // draws the text over the capsule.
        painter.end();
        SettingsText::paintEvent(event);
    }
};

}  // namespace

ShortcutRow::ShortcutRow(ShortcutAction action, ShortcutStore& store, ShortcutRecorder& recorder, QWidget* parent)
    : QWidget(parent), action_(action), store_(store), recorder_(recorder), dot_(new ChangedDot), right_(new QHBoxLayout) {
    setFixedHeight(34);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title(action));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(new SettingsText(title(action), 12.5, QFont::Normal, &Palette::textColor));
    row->addWidget(dot_);
    row->addStretch(1);
    right_->setSpacing(4);
    row->addLayout(right_);
    // This comes after right_ has joined the row's layout: only then do the widgets added to it
    // get this row as their parent. Without a parent, the show() calls in refresh() would open
    // them as separate windows.
    refresh();
}

void ShortcutRow::refresh() {
    dot_->setVisible(store_.isChanged(action_));
    // takeAt() hands over the layout item but not its widget, so both are disposed of here. The
    // widget goes by deleteLater(), because a click on this row can lead back here while Qt is
    // still delivering that event, and it is hidden at once so that old caps don't linger beside
    // the new ones.
    while (QLayoutItem* item = right_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Recording is tested first, since the action keeps its old combos in the store until a new
    // one is assigned. With no recording at all the optional is empty and equals no action.
    if (store_.recording() == action_) {
        right_->addWidget(new RecordingChip);
    } else if (const auto& combos = store_.combos(action_); !combos.empty()) {
        for (const KeyCombo& combo : combos) right_->addWidget(new KeyCap(combo.displayText()));
    } else {
        right_->addWidget(new SettingsText(QStringLiteral("None"), 11.5, QFont::Normal, &Palette::textFaintColor));
    }
    // Qt shows a child added to an already visible parent only on a later turn of the event loop;
    // showing it here closes that gap.
    for (int i = 0; i < right_->count(); ++i) right_->itemAt(i)->widget()->show();
    update();
}

QStringList ShortcutRow::rightTexts() const {
    QStringList texts;
    for (int i = 0; i < right_->count(); ++i) {
        QWidget* widget = right_->itemAt(i)->widget();
        if (auto* cap = qobject_cast<KeyCap*>(widget)) texts << cap->text();
        else if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    }
    return texts;
}

// Asks for the dot's own hidden flag rather than isVisible(), which would be false whenever the
// tab itself is not on screen.
bool ShortcutRow::showsDot() const { return !dot_->isHidden(); }

void ShortcutRow::click() {
    // Starting on this row while another one is recording moves the recording here, as start()
    // ends the earlier one first.
    if (store_.recording() == action_) recorder_.stop();
    else recorder_.start(action_);
}

// The enabled states and the default texts are read once, while the menu is built, so a menu kept
// for later would go stale. Passing `this` as the context drops the connections if the row is
// destroyed before the menu.
QMenu* ShortcutRow::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->addAction(QStringLiteral("Change Shortcut"), this, [this] { recorder_.start(action_); });
    QAction* remove = menu->addAction(QStringLiteral("Remove Shortcut"), this, [this] { store_.setCombos(action_, {}); });
    remove->setEnabled(!store_.combos(action_).empty());
    QStringList defaults;
    for (const KeyCombo& combo : defaultCombos(action_)) defaults << combo.displayText();
    QAction* restore = menu->addAction(QStringLiteral("Restore Default (") + defaults.join(", ") + ")", this,
                                       [this] { store_.resetAction(action_); });
    restore->setEnabled(store_.isChanged(action_));
    return menu;
}

void ShortcutRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovering_ || store_.recording() == action_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::inkColor(0.05));
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    if (showsFocusRing()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::accentColor(), 1.5));
        // The ring is inset by 1 and its 1.5 wide pen reaches 0.75 outwards, so it stays 0.25
        // inside the edge. Radius 6 keeps it parallel to the fill's radius of 7.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void ShortcutRow::mousePressEvent(QMouseEvent* event) {
    keyboardFocus_ = false;  // the pointer is in use: no ring, even on a row focused from the keyboard
    update();
    if (event->button() == Qt::LeftButton) click();
    else QWidget::mousePressEvent(event);
}

void ShortcutRow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // popup() returns at once, so the menu has to outlive this call and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ShortcutRow::keyPressEvent(QKeyEvent* event) {
    // During a recording these keys are consumed by the recorder's filter and never get here, so
    // from the keyboard this starts a recording and doesn't end one.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) click();
    else QWidget::keyPressEvent(event);
}

void ShortcutRow::focusInEvent(QFocusEvent* event) {
    // Qt tells the reason only in this event, so it is kept for the later paints.
    keyboardFocus_ = isKeyboardFocus(event->reason());
    update();
    QWidget::focusInEvent(event);
}

void ShortcutRow::focusOutEvent(QFocusEvent* event) {
    keyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void ShortcutRow::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QWidget::enterEvent(event);
}

void ShortcutRow::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace lumivane
