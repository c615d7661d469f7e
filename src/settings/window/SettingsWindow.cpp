/*
 * Runs the settings window: a bar of tab buttons above one content view, created for the tab
 * shown. rebuild makes the whole frame and ends in showTab, which makes the view and sets the
 * title, the selection and the focus. A click goes through setTab, which writes the preference
 * before switching, while followPreference reads it back when the window is shown or activated.
 * Views are not kept between tabs, so whatever must outlast a switch has to live outside them.
 */
#include "settings/window/SettingsWindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include "agents/AgentConnect.h"
#include "agents/MCPServer.h"
#include "platform/prefs/Preferences.h"
#include "settings/Hairline.h"
#include "settings/Palette.h"
#include "settings/ShortcutStore.h"
#include "settings/ThemeStore.h"
#include "settings/Updates.h"
#include "settings/window/GeneralSettings.h"
#include "settings/window/MagicSettings.h"
#include "settings/window/SettingsTabButton.h"
#include "settings/window/SettingsText.h"
#include "settings/window/ShortcutSettings.h"
#include "settings/window/UpdateSettings.h"

namespace lumivane {

SettingsWindow::SettingsWindow(SettingsWindowParts parts, QWidget* parent) : QWidget(parent), parts_(parts) {
    // Gaps are filled with the shared objects, so the rest of the class dereferences parts_
    // without checking.
    if (!parts_.preferences) parts_.preferences = &Preferences::shared();
    if (!parts_.themes) parts_.themes = &ThemeStore::shared();
    if (!parts_.shortcuts) parts_.shortcuts = &ShortcutStore::shared();
    if (!parts_.server) parts_.server = &MCPServer::shared();
    if (!parts_.connect) parts_.connect = &AgentConnect::shared();
    if (!parts_.updates) parts_.updates = &Updates::shared();
    setObjectName("settings");
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(600, 640);
    auto* closing = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closing, &QShortcut::activated, this, &QWidget::close);
    // While a shortcut is being recorded the recorder takes Escape first, as its cancel.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (!parts_.shortcuts->recording()) close();
    });
    connect(parts_.themes, &ThemeStore::resolvedChanged, this, &SettingsWindow::rebuild);
    // Must come before rebuild, which creates the view for shown_.
    shown_ = tabForKey(parts_.preferences->stringValue(preferenceKey));
    rebuild();
}

QString SettingsWindow::title(Tab tab) {
    switch (tab) {
    case Tab::general: return QStringLiteral("General");
    case Tab::shortcuts: return QStringLiteral("Shortcuts");
    case Tab::magic: return QStringLiteral("Magic");
    case Tab::updates: return QStringLiteral("Updates");
    }
    return {};
}

QString SettingsWindow::symbol(Tab tab) {
    switch (tab) {
    case Tab::general: return QStringLiteral("gearshape");
    case Tab::shortcuts: return QStringLiteral("keyboard");
    case Tab::magic: return QStringLiteral("wand.and.sparkles");
    case Tab::updates: return QStringLiteral("arrow.down.circle");
    }
    return {};
}

// Compares with the exact title, unlike tabForKey, which expects it in lower case.
std::optional<SettingsWindow::Tab> SettingsWindow::tabFromRaw(const QString& raw) {
    for (const Tab tab : allTabs)
        if (title(tab) == raw) return tab;
    return std::nullopt;
}

SettingsWindow::Tab SettingsWindow::tabForKey(const std::optional<std::string>& key) {
    if (!key) return Tab::shortcuts;
    const QString stored = QString::fromStdString(*key);
    if (stored == QStringLiteral("appearance")) return Tab::general;
    // The title is lower-cased, not the stored value: "updates" matches, while "Updates" falls
    // through to Shortcuts.
    for (const Tab tab : allTabs)
        if (title(tab).toLower() == stored) return tab;
    return Tab::shortcuts;
}

void SettingsWindow::setTab(Tab tab) {
    // Written even when the tab is already shown, so that clicking Shortcuts replaces an unknown
    // stored value with "shortcuts".
    parts_.preferences->set(preferenceKey, title(tab).toLower().toStdString());
    if (tab == shown_) return;
    shown_ = tab;
    showTab();
}

QString SettingsWindow::shownTitle() const { return title_ ? title_->text() : QString(); }

void SettingsWindow::rebuild() {
    // Every view is made anew in the new palette.
    delete frame_;
    // The old view was a child of the deleted frame. Clearing the pointer keeps showTab from
    // hiding and deleting it again.
    content_ = nullptr;
    hovered_.reset();
    frame_ = new QWidget(this);
    // No layout manages the frame; setting its geometry once is enough because the window's size
    // is fixed.
    frame_->setGeometry(rect());
    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 6, 0, 6);
    bar->setSpacing(2);
    bar->addStretch(1);
    for (const Tab tab : allTabs) {
        auto* button = new SettingsTabButton(title(tab), symbol(tab), [this, tab] { setTab(tab); },
                                             [this, tab](bool entered) { hover(tab, entered); });
        // The enum values run from 0 to 3 in the order of allTabs, so each serves as an index into
        // buttons_.
        buttons_[static_cast<std::size_t>(tab)] = button;
        bar->addWidget(button);
    }
    bar->addStretch(1);
    column->addLayout(bar);
    column->addWidget(new Hairline);
    tabArea_ = new QVBoxLayout;
    tabArea_->setContentsMargins(0, 0, 0, 0);
    tabArea_->setSpacing(0);
    title_ = new SettingsText(QString(), 20, QFont::DemiBold, &Palette::textColor);
    title_->setContentsMargins(24, 20, 24, 4);
    tabArea_->addWidget(title_);
    column->addLayout(tabArea_, 1);
    showTab();
    // A child added to a window that is already visible stays hidden until shown, which matters on
    // a theme change.
    frame_->show();
    update();
}

void SettingsWindow::showTab() {
    for (const Tab tab : allTabs) buttons_[static_cast<std::size_t>(tab)]->setSelected(tab == shown_);
    title_->setText(title(shown_));
    if (content_) {
        tabArea_->removeWidget(content_);
        // deleteLater waits for the event loop, so a handler of the old view that led here can
        // still finish. Hiding the view takes it off the screen meanwhile.
        content_->hide();
        content_->deleteLater();
    }
    switch (shown_) {
    case Tab::general: content_ = new GeneralSettings(*parts_.themes, *parts_.preferences); break;
    case Tab::shortcuts: content_ = new ShortcutSettings(*parts_.shortcuts, *parts_.preferences); break;
    case Tab::magic: content_ = new MagicSettings(*parts_.server, *parts_.connect, *parts_.preferences); break;
    case Tab::updates: content_ = new UpdateSettings(*parts_.updates); break;
    }
    tabArea_->addWidget(content_, 1);
    content_->show();
    // Before the window is visible, as in the constructor, focus is left to showEvent.
    if (!isVisible()) return;
    // Focus stays with the tabs (as a click leaves it) unless the tab has a field to type in first.
    if (shown_ == Tab::shortcuts) content_->setFocus(Qt::OtherFocusReason);
    else buttons_[static_cast<std::size_t>(shown_)]->setFocus(Qt::MouseFocusReason);
}

void SettingsWindow::hover(Tab tab, bool entered) {
    // A late leave of the tab the pointer came from must not clear the one it is over now.
    if (entered) hovered_ = tab;
    else if (hovered_ == tab) hovered_.reset();
    // setHovered ignores an unchanged state, so only the buttons that differ repaint.
    for (const Tab each : allTabs)
        buttons_[static_cast<std::size_t>(each)]->setHovered(hovered_ == each);
}

void SettingsWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panelColor());
}

// Only reads the preference, so an unknown value stays stored while Shortcuts is shown.
void SettingsWindow::followPreference() {
    const Tab wanted = tabForKey(parts_.preferences->stringValue(preferenceKey));
    if (wanted == shown_) return;
    shown_ = wanted;
    showTab();
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    followPreference();
    // followPreference skips showTab when the tab has not changed, so the focus is set here too.
    if (shown_ == Tab::shortcuts) content_->setFocus(Qt::OtherFocusReason);
}

bool SettingsWindow::event(QEvent* event) {
    // Raised again by whoever wrote another tab first.
    if (event->type() == QEvent::WindowActivate) followPreference();
    return QWidget::event(event);
}

}  // namespace lumivane
