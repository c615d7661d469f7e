/*
 * Drives settings widgets with synthetic mouse and key events, then checks what they show, what
 * reached the preferences and stores behind them and, in some tests, the pixels they draw. Tests
 * that need stores build their own SettingsParts, so stored values don't pass from one to another.
 * The theme, the application icon and the link opener outlive a single test, which is why several
 * tests end by returning to the dark theme or putting the old value back. Work that ends later,
 * such as a timed note or an agent set-up, is awaited by spinning the event loop until a condition
 * holds.
 */
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTextDocument>
#include <QCheckBox>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cmath>

#include <gtest/gtest.h>

#include "editor/AlertWindow.h"
#include "platform/desktop/DesktopOpener.h"
#include "settings/Fonts.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "settings/window/AppRow.h"
#include "settings/window/GeneralSettings.h"
#include "settings/window/LocalModelRow.h"
#include "settings/window/MagicSettings.h"
#include "settings/window/OwnAgentRow.h"
#include "settings/window/SegmentedChoice.h"
#include "settings/window/SettingsRow.h"
#include "settings/window/SettingsTabButton.h"
#include "settings/window/SettingsText.h"
#include "settings/window/ShortcutRecorder.h"
#include "settings/window/ShortcutRow.h"
#include "settings/window/ShortcutSettings.h"
#include "settings/ThemeChoice.h"
#include "settings/window/SwitchToggle.h"
#include "settings/window/ToggleRow.h"
#include "settings/window/AlertUpdateDriver.h"
#include "settings/window/UpdateSettings.h"
#include "support/EventLoop.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "settings/window/SettingsWindowFixture.h"

namespace lumivane {
namespace {

using Tab = SettingsWindow::Tab;
using testsupport::SettingsParts;

// The point is in the widget's own coordinates. A null point means the centre, and QPoint(0, 0) is
// null too, so the exact top left corner can't be asked for. A failed ASSERT returns from this
// helper alone: the calling test goes on with the failure recorded.
void click(QWidget* widget, QPoint at = {}) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at.isNull() ? widget->rect().center() : at);
}

// Stored names are matched exactly: "updates" opens Updates, but "Updates" falls back to
// Shortcuts, as do an empty and a missing value. "appearance" is accepted as a name for General.
TEST(SettingsWindowTabs, TheStoredNameChoosesTheTabAndIsKeptUntilAClick) {
    struct Case {
        // No value leaves the key unset, which differs from storing an empty string. Both open
        // Shortcuts, and afterwards the key must still be absent in one case and empty in the
        // other, so the fallback isn't written back.
        std::optional<std::string> stored;
        Tab shown;
    };
    const Case cases[] = {{std::nullopt, Tab::shortcuts}, {"appearance", Tab::general}, {"Updates", Tab::shortcuts},
                          {"magic", Tab::magic},          {"", Tab::shortcuts},         {"updates", Tab::updates}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        SettingsParts f;
        if (c.stored) f.preferences.set("settingsTab", *c.stored);
        SettingsWindow window(f.parts());
        window.show();
        EXPECT_EQ(window.tab(), c.shown);
        EXPECT_EQ(window.shownTitle(), SettingsWindow::title(c.shown));
        EXPECT_TRUE(window.tabButton(c.shown)->selected());
        EXPECT_EQ(f.preferences.stringValue("settingsTab"), c.stored) << "reading never writes";
    }
    // tabFromRaw takes the capitalised spelling and refuses the lower-case one, the reverse of
    // what the stored preference accepts above. The two spellings can't be swapped.
    EXPECT_EQ(SettingsWindow::tabFromRaw("Magic"), Tab::magic);
    EXPECT_FALSE(SettingsWindow::tabFromRaw("magic"));
}

TEST(SettingsWindowTabs, AClickedTabIsStoredAndANewWindowOpensOnIt) {
    SettingsParts f;
    {
        // Destroyed at the end of the block, so the window built after it can learn the tab from
        // the preferences alone.
        SettingsWindow window(f.parts());
        window.show();
        EXPECT_EQ(window.size(), QSize(600, 640));
        EXPECT_EQ(window.windowTitle(), "Settings");
        click(window.tabButton(Tab::magic));
        EXPECT_EQ(f.preferences.stringValue("settingsTab"), "magic");
        EXPECT_NE(qobject_cast<MagicSettings*>(window.content()), nullptr);
        QWidget* before = window.content();
        click(window.tabButton(Tab::magic));
        EXPECT_EQ(window.content(), before) << "the selected tab again changes nothing";
    }
    SettingsWindow again(f.parts());
    again.show();
    EXPECT_EQ(again.tab(), Tab::magic);
    EXPECT_NE(qobject_cast<MagicSettings*>(again.content()), nullptr);

    // Whoever opens the window on a tab writes the preference first, also while the window exists.
    f.preferences.set("settingsTab", "general");
    // show() on a widget that is already visible does nothing, so the window is hidden first to
    // make this a real reopening.
    again.hide();
    again.show();
    EXPECT_NE(qobject_cast<GeneralSettings*>(again.content()), nullptr);
}

// When the pointer crosses from one tab to the next, the new tab's enter may arrive before the old
// tab's leave. A leave may therefore clear the hover just when it comes from the tab that holds
// it: General's late leave keeps Shortcuts hovered, and Shortcuts' own leave then clears it.
TEST(SettingsWindowTabs, EnteringTheNextTabBeforeTheLastOnesExitKeepsItHovered) {
    SettingsParts f;
    SettingsWindow window(f.parts());
    window.show();
    testsupport::enter(*window.tabButton(Tab::general));
    testsupport::enter(*window.tabButton(Tab::shortcuts));
    testsupport::leave(*window.tabButton(Tab::general));
    EXPECT_EQ(window.hovered(), Tab::shortcuts);
    EXPECT_TRUE(window.tabButton(Tab::shortcuts)->hoveredTab());
    EXPECT_FALSE(window.tabButton(Tab::general)->hoveredTab());
    testsupport::leave(*window.tabButton(Tab::shortcuts));
    EXPECT_FALSE(window.hovered());
}

TEST(SettingsWindowTabs, ANewResolvedThemeMakesTheViewsAnewOnTheSameTab) {
    SettingsParts f;
    // Dark is set explicitly before the window is built, so the later switch to light is a real
    // change whatever theme the store starts with.
    f.themes.setTheme(AppTheme::dark);
    f.preferences.set("settingsTab", "general");
    SettingsWindow window(f.parts());
    window.show();
    // A QPointer turns null when its object is destroyed. The check below thus proves that the old
    // page was deleted, not merely hidden behind the new one.
    QPointer<QWidget> before = window.content();
    f.themes.setTheme(AppTheme::light);
    QApplication::processEvents();
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(qobject_cast<GeneralSettings*>(window.content()), nullptr);
    f.themes.setTheme(AppTheme::dark);
}

TEST(SettingsWindowTabs, EscapeAndCtrlWCloseTheWindowUnlessAShortcutIsBeingRecorded) {
    SettingsParts f;
    SettingsWindow window(f.parts());
    window.show();
    // QApplication::focusWidget() gives null while no window of the program is active, so
    // activation has to be awaited before the focus is checked or keys are sent to it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* shortcuts = qobject_cast<ShortcutSettings*>(window.content());
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), shortcuts->searchField()) << "Shortcuts opens with the search focused";
    // The click starts a recording, which changes what Escape means: the first press ends the
    // recording and the window stays, and the second, with nothing being recorded, closes it. The
    // keys go to the search field although a row was clicked, so the recorder must catch them
    // there as well.
    click(shortcuts->row(ShortcutAction::addText));
    QTest::keyClick(shortcuts->searchField(), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible()) << "Escape cancelled the recording";
    EXPECT_FALSE(f.shortcuts.recording());
    QTest::keyClick(shortcuts->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    // Closing hid the window without destroying it, so the same object can be shown again for the
    // Ctrl+W half.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

// --- Shortcuts ----------------------------------------------------------------------------------------

struct ShortcutsFixture : SettingsParts {
    // The base class is complete before this member is built and is destroyed after it, so the
    // pointers from parts() stay valid for the window's whole life.
    SettingsWindow window{parts()};
    // Points at the window's current page. Once another tab has been chosen, the window shows a
    // different page and this pointer must not be used.
    ShortcutSettings* tab = nullptr;
    ShortcutsFixture() {
        window.show();
        // Relies on fresh preferences: with no stored tab the window opens on Shortcuts. On
        // another tab the cast would give null and the next line would dereference it.
        tab = qobject_cast<ShortcutSettings*>(window.content());
        // Shortened so that a test waiting for the note to give way to the idle hint ends quickly.
        tab->recorder().noteDuration = std::chrono::milliseconds(60);
    }
    QStringList texts(ShortcutAction action) { return tab->row(action)->rightTexts(); }
};

// A combo has one owner. Add Text starts with Ctrl+T and Split with Ctrl+K; recording Ctrl+K for
// Add Text replaces its Ctrl+T and leaves Split with none. Restoring the defaults gives Ctrl+K
// back to Split.
TEST(ShortcutsTab, RecordingTakesTheComboFromItsOwnerAndShowsTheNoteForAWhile) {
    ShortcutsFixture f;
    click(f.tab->row(ShortcutAction::addText));
    EXPECT_EQ(f.texts(ShortcutAction::addText), QStringList{"Press keys\u2026"});
    EXPECT_EQ(f.tab->hint(), ShortcutSettings::recordingHint);

    QTest::keyClick(f.tab->searchField(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(f.shortcuts.recording(), ShortcutAction::addText) << "a lone modifier changes nothing";

    QTest::keyClick(f.tab->searchField(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(f.shortcuts.recording());
    EXPECT_TRUE(f.tab->searchField()->text().isEmpty()) << "the press is consumed";
    EXPECT_EQ(f.texts(ShortcutAction::addText), QStringList{"Ctrl+K"});
    EXPECT_EQ(f.texts(ShortcutAction::split), QStringList{"None"});
    // The dot marks a row that differs from its default, so the row that lost the combo shows one
    // as well as the row that gained it.
    EXPECT_TRUE(f.tab->row(ShortcutAction::split)->showsDot());
    EXPECT_TRUE(f.tab->row(ShortcutAction::addText)->showsDot());
    EXPECT_EQ(f.tab->hint(), "Ctrl+K was Split at Playhead's shortcut, so Split at Playhead no longer has it.");
    EXPECT_TRUE(f.tab->restoreButton()->isEnabled());
    // The note is replaced by a timer, so the event loop has to run for the idle hint to come
    // back.
    ASSERT_TRUE(testsupport::spinUntil([&] { return f.tab->hint() == ShortcutSettings::idleHint; }, 60000));

    click(f.tab->restoreButton());
    EXPECT_FALSE(f.tab->restoreButton()->isEnabled());
    for (const ShortcutAction action : allShortcutActions()) EXPECT_FALSE(f.tab->row(action)->showsDot());
    EXPECT_EQ(f.texts(ShortcutAction::split), QStringList{"Ctrl+K"});
}

// Four ways to leave a recording, each tried on a fresh fixture so that one ending can't influence
// the next. Ctrl+Shift+Escape is among them because a recorder that cancelled on a bare Escape
// alone would take it as a new combo.
TEST(ShortcutsTab, EscapeWithAnyModifiersAClickOnTheRowAndAnotherTabEndTheRecordingUnchanged) {
    struct Case {
        const char* name;
        std::function<void(ShortcutsFixture&)> end;
    };
    const Case cases[] = {
        {"Escape", [](ShortcutsFixture& f) { QTest::keyClick(f.tab->searchField(), Qt::Key_Escape); }},
        {"Ctrl+Shift+Escape",
         [](ShortcutsFixture& f) {
             QTest::keyClick(f.tab->searchField(), Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier);
         }},
        {"the same row", [](ShortcutsFixture& f) { click(f.tab->row(ShortcutAction::addText)); }},
        {"another tab", [](ShortcutsFixture& f) { click(f.window.tabButton(Tab::general)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortcutsFixture f;
        click(f.tab->row(ShortcutAction::addText));
        ASSERT_EQ(f.shortcuts.recording(), ShortcutAction::addText);
        c.end(f);
        EXPECT_FALSE(f.shortcuts.recording());
        // No command may count as changed. Looking at the row's text alone could miss a change
        // made to some other command.
        EXPECT_TRUE(f.shortcuts.changed().empty());
        // After the click on General the Shortcuts page is no longer the window's content, so the
        // row and the hint are read just in the cases that stay on the tab.
        if (f.window.tab() == Tab::shortcuts) {
            EXPECT_EQ(f.texts(ShortcutAction::addText), QStringList{"Ctrl+T"});
            EXPECT_EQ(f.tab->hint(), ShortcutSettings::idleHint);
        }
    }
}

// Whether any pixel of the picture's left edge (where a row's focus ring runs) is close to `colour`.
bool leftEdgeHas(const QImage& picture, const QColor& colour) {
    // Looks at the four leftmost columns over the full height, so the picture must be at least 4
    // pixels wide.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < 4; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The three channel differences are added up, so a slightly blended pixel still
            // matches: 20 + 20 + 19 = 59 is close enough, 20 + 20 + 20 = 60 is not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 60)
                return true;
        }
    return false;
}

TEST(ShortcutsTab, OnlyARowReachedFromTheKeyboardDrawsTheFocusRing) {
    ShortcutsFixture f;
    // Focus can be read and moved with Tab only in an active window, hence the activation and the
    // wait.
    QApplication::setActiveWindow(&f.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    ShortcutRow* undo = f.tab->row(ShortcutAction::undo);
    click(undo);
    ASSERT_EQ(f.shortcuts.recording(), ShortcutAction::undo);
    // The recording has to end before Tab is sent below, because while one runs the recorder takes
    // the keys and the focus would stay where it is.
    click(undo);  // ends the recording
    ASSERT_FALSE(f.shortcuts.recording());
    ASSERT_EQ(QApplication::focusWidget(), undo) << "a click focuses the row";
    EXPECT_FALSE(undo->showsFocusRing());
    EXPECT_FALSE(leftEdgeHas(undo->grab().toImage(), Palette::accentColor()));

    QTest::keyClick(undo, Qt::Key_Tab);
    auto* next = qobject_cast<ShortcutRow*>(QApplication::focusWidget());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->action(), ShortcutAction::redo);
    EXPECT_TRUE(next->showsFocusRing());
    // The flag and the pixels are checked together: showsFocusRing() tells what the row means to
    // draw, the picture tells what it drew.
    EXPECT_TRUE(leftEdgeHas(next->grab().toImage(), Palette::accentColor()));
    QTest::keyClick(next, Qt::Key_Backtab);
    EXPECT_TRUE(undo->showsFocusRing()) << "Shift-Tab is the keyboard too";

    // A click on the row that has the focus from the keyboard puts its ring away.
    click(undo);
    // That click also began a recording. It is stopped so that the ring is judged on a row at
    // rest.
    f.tab->recorder().stop();
    EXPECT_FALSE(undo->showsFocusRing());
}

// Delete has two default combos, Backspace and Delete. Removing takes both away, after which
// Remove is greyed and Restore is enabled; restoring brings both back and clears the dot.
TEST(ShortcutsTab, TheRowMenuRemovesAndRestoresOneCommand) {
    ShortcutsFixture f;
    ShortcutRow* row = f.tab->row(ShortcutAction::delete_);
    // Enabled states belong to the moment a menu is made, so a new one is built for each look. It
    // has no parent, so the unique_ptr is what deletes it.
    const auto items = [&] {
        std::unique_ptr<QMenu> menu(row->makeMenu(nullptr));
        std::vector<std::pair<QString, bool>> found;
        for (QAction* action : menu->actions()) found.emplace_back(action->text(), action->isEnabled());
        return found;
    };
    // The index follows the order listed below: 0 changes, 1 removes, 2 restores. Triggering a
    // disabled action does nothing, so the expected states matter for the steps that follow.
    const auto trigger = [&](int index) {
        std::unique_ptr<QMenu> menu(row->makeMenu(nullptr));
        menu->actions()[index]->trigger();
    };
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(items(), (Items{{"Change Shortcut", true}, {"Remove Shortcut", true}, {"Restore Default (Backspace, Delete)", false}}));
    trigger(1);
    EXPECT_EQ(row->rightTexts(), QStringList{"None"});
    EXPECT_TRUE(row->showsDot());
    EXPECT_EQ(items(), (Items{{"Change Shortcut", true}, {"Remove Shortcut", false}, {"Restore Default (Backspace, Delete)", true}}));
    trigger(2);
    EXPECT_EQ(row->rightTexts(), (QStringList{"Backspace", "Delete"}));
    EXPECT_FALSE(row->showsDot());
    trigger(0);
    EXPECT_EQ(f.shortcuts.recording(), ShortcutAction::delete_);
}

// visibleEntries() lists section headings together with the rows under them, and the skimmer row
// appears as "skim". A heading is listed only when something in its section matches. "pause" finds
// Play / Pause and the skimmer row, whereas "playheads" finds the skimmer row alone and still
// brings the Playback heading.
TEST(ShortcutsTab, SearchShowsMatchingRowsAndTheSkimmerRowWhereItBelongs) {
    const QString play = title(ShortcutAction::playPause);
    struct Case {
        QString query;
        QStringList shown;
    };
    const Case cases[] = {
        {"zoom", {"View", title(ShortcutAction::zoomIn), title(ShortcutAction::zoomOut), title(ShortcutAction::zoomToFit)}},
        {"pause", {"Playback", play, "skim"}},
        {"skim", {"Playback", "skim", "View", title(ShortcutAction::skimming)}},
        {"playheads", {"Playback", "skim"}},
        {"no such thing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        ShortcutsFixture f;
        QTest::keyClicks(f.tab->searchField(), c.query);
        EXPECT_EQ(f.tab->visibleEntries(), c.shown);
    }
    ShortcutsFixture f;
    QTest::keyClicks(f.tab->searchField(), "   ");
    const QStringList all = f.tab->visibleEntries();
    // Headings are entries too, so the total is larger than the number of commands.
    EXPECT_EQ(all.size(), 7 + shortcutActionCount + 1) << "spaces only show everything";
    EXPECT_EQ(all.indexOf("skim"), all.indexOf(play) + 1) << "the skimmer row sits under Play / Pause";
    f.tab->searchField()->clear();
    // Keys typed into the field are added to what it holds, which is why the spaces were cleared
    // first. The query now has to match the combos and not the titles.
    QTest::keyClicks(f.tab->searchField(), "Shift+");
    for (const ShortcutAction action : allShortcutActions()) {
        // The expected answer is worked out from the store: a command belongs in the list exactly
        // when at least one of its combos uses Shift. The check therefore holds without a fixed
        // list of commands.
        bool shifted = false;
        for (const KeyCombo& combo : f.shortcuts.combos(action)) shifted = shifted || combo.shift;
        EXPECT_EQ(f.tab->visibleEntries().contains(title(action)), shifted) << title(action).toStdString();
    }
}

// --- General ------------------------------------------------------------------------------------------

TEST(GeneralTab, ControlsWriteAtOnceAndTheAutoSaveDetailFollows) {
    SettingsParts f;
    // Built straight on the stores without a settings window, so what is read back below was
    // written by the tab's own controls.
    GeneralSettings general(f.themes, f.preferences);
    general.resize(560, 560);
    general.show();
    EXPECT_EQ(general.mediaChoice()->selection(), "thumbnails") << "missing means thumbnails";
    EXPECT_TRUE(general.autosaveSwitch()->isChecked()) << "missing means on";
    EXPECT_EQ(general.autosaveRow()->detail()->text(), GeneralSettings::savesDetail);

    // The key was missing until now. Switching off stores false, and switching on again stores
    // true instead of removing the key.
    click(general.autosaveSwitch());
    EXPECT_EQ(f.preferences.boolValue("autosave"), false);
    EXPECT_EQ(general.autosaveRow()->detail()->text(), GeneralSettings::manualDetail);
    QTest::keyClick(general.autosaveSwitch(), Qt::Key_Space);
    EXPECT_EQ(f.preferences.boolValue("autosave"), true);

    // The click must land inside one segment, so its own rectangle supplies the point. Index 1 is
    // the second segment, "List", next to the default "Thumbnails".
    click(general.mediaChoice(), general.mediaChoice()->segmentRect(1).center());
    EXPECT_EQ(f.preferences.stringValue("mediaLayout"), "list");
    click(general.timeChoice(), general.timeChoice()->segmentRect(1).center());
    EXPECT_EQ(f.themes.timeStyle(), TimeStyle::simple);
    // Left moves from the second segment, the simple style, back to the first, the timecode. The
    // new choice reaches the theme store without a click.
    QTest::keyClick(general.timeChoice(), Qt::Key_Left);
    EXPECT_EQ(f.themes.timeStyle(), TimeStyle::timecode) << "arrows step the choice";

    click(general.tiles()[4]);
    EXPECT_EQ(f.themes.theme(), AppTheme::light);
    EXPECT_TRUE(general.tiles()[4]->selected());
    EXPECT_FALSE(general.tiles()[1]->selected());
    f.themes.setTheme(AppTheme::dark);
}

// Each segment is its title's width at the row's type plus 11 on each side, 22 high: "Show time as" sets
// its sample times in the monospaced face at 11.5 medium, "Media" its titles at 12 regular.
TEST(GeneralTab, SegmentsAreSizedToTheirTitlesAtTheRowsType) {
    SettingsParts f;
    GeneralSettings general(f.themes, f.preferences);
    general.show();
    QFont media = general.mediaChoice()->font();
    media.setPixelSize(12);
    media.setWeight(QFont::Normal);
    struct Case {
        const char* row;
        SegmentedChoice* choice;
        QFont font;
        QStringList titles;
    } cases[] = {
        {"Show time as", general.timeChoice(), monospacedFont(11.5, QFont::Medium), {"00:00:05:15", "0:05.50"}},
        {"Media", general.mediaChoice(), media, {"Thumbnails", "List"}},
    };
    // A font's size in interface points (device-independent pixels), however it was given.
    const auto points = [](const QFont& font) {
        // QFont keeps either a pixel size or a point size, and pixelSize() is -1 when points were
        // given. Whole pixels can't express 11.5, so that font has to be converted: at 96 dots per
        // inch, 8.625 points give 8.625 * 96 / 72 = 11.5.
        if (font.pixelSize() > 0) return static_cast<double>(font.pixelSize());
        const QScreen* screen = QGuiApplication::primaryScreen();
        return font.pointSizeF() * (screen ? screen->logicalDotsPerInch() : 96.0) / 72.0;
    };
    EXPECT_NEAR(points(general.timeChoice()->titleFont()), 11.5, 1e-6);
    EXPECT_EQ(general.timeChoice()->titleFont().weight(), QFont::Medium);
    EXPECT_TRUE(QFontInfo(general.timeChoice()->titleFont()).fixedPitch());
    EXPECT_NEAR(points(general.mediaChoice()->titleFont()), 12, 1e-6);
    EXPECT_EQ(general.mediaChoice()->titleFont().weight(), QFont::Normal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(c.choice->count(), c.titles.size());
        const QFontMetricsF metrics(c.font);
        // Segments start 2 in from the left edge and follow each other without a gap. A title 40.3
        // wide rounds up to 41, plus 22 makes 63, so the first segment covers 2 to 64 and the next
        // starts at 65.
        int x = 2;
        for (int i = 0; i < c.choice->count(); ++i) {
            const QRect segment = c.choice->segmentRect(i);
            EXPECT_EQ(segment, QRect(x, 2, static_cast<int>(std::ceil(metrics.horizontalAdvance(c.titles[i]))) + 22, 22))
                << c.titles[i].toStdString();
            // QRect::right() is the last column inside the rectangle, x + width - 1, so the next
            // free column is one further.
            x = segment.right() + 1;
        }
        // After the loop x is the first column past the last segment. Adding the same margin of 2
        // gives the width, and 2 + 22 + 2 = 26 the height.
        EXPECT_EQ(c.choice->sizeHint(), QSize(x + 2, 26));
    }
    EXPECT_FALSE(testsupport::saveScreen(general, "settings-general-segments").empty());
}

// --- Magic --------------------------------------------------------------------------------------------

TEST(MagicTab, ConnectTurnsAgentEditingOnBeforeTheSetUpStarts) {
    SettingsParts f;
    std::filesystem::create_directories(f.connect->paths.codexFolder());  // ChatGPT counts as installed
    // Agent editing starts switched off, so if it is on after the click, the Connect button did
    // it.
    f.server->setEnabled(false);
    MagicSettings magic(*f.server, *f.connect, f.preferences);
    magic.show();
    EXPECT_FALSE(magic.agentsRow()->toggle()->isChecked());
    std::optional<bool> storedWhenSetUpBegan;
    // Reads the preference from inside the state signal, at the moment the set-up reports its
    // first change. Once a value has been read, later signals leave it alone: had the set-up
    // started first, false would be kept here even if the switch came on a moment later.
    QObject::connect(f.connect.get(), &AgentConnect::statesChanged, &magic, [&] {
        if (!storedWhenSetUpBegan) storedWhenSetUpBegan = f.preferences.boolValue("agentsEnabled");
    });
    AppRow* row = magic.appRow(AgentApp::chatgpt);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->buttonTitles(), QStringList{"Connect"});
    click(row->button("Connect"));
    EXPECT_EQ(storedWhenSetUpBegan, true);
    EXPECT_TRUE(f.server->enabled());
    EXPECT_TRUE(magic.agentsRow()->toggle()->isChecked());
    // The set-up goes on after the click returns. The wait ends as soon as the state leaves
    // working, whether it succeeded or failed, and the next line tells which.
    ASSERT_TRUE(testsupport::spinUntil(
        [&] { return f.connect->states().at(AgentApp::chatgpt).kind != AgentConnect::State::Kind::working; }, 60000));
    EXPECT_EQ(f.connect->states().at(AgentApp::chatgpt).kind, AgentConnect::State::Kind::connected);
}

// "Try Again" has to repeat the operation that failed, and the label doesn't say which one that
// was. After a failed disconnect the state must end as ready; repeating the connect would end as
// connected.
TEST(MagicTab, TryAgainRepeatsTheDisconnectThatFailed) {
    SettingsParts f;
    std::filesystem::create_directories(f.connect->paths.codexFolder());
    MagicSettings magic(*f.server, *f.connect, f.preferences);
    magic.show();
    using Kind = AgentConnect::State::Kind;
    const auto settle = [&] {
        return testsupport::spinUntil([&] { return f.connect->states().at(AgentApp::chatgpt).kind != Kind::working; }, 60000);
    };
    magic.connectApp(AgentApp::chatgpt);
    ASSERT_TRUE(settle());
    ASSERT_EQ(f.connect->states().at(AgentApp::chatgpt).kind, Kind::connected);
    // Codex's configuration can't be read: the disconnect fails.
    const auto config = f.connect->paths.codexConfig();
    // Kept because the file has to come back unchanged before the retry; without its contents
    // there would be no connection left to remove.
    const std::string saved = testsupport::contentsOf(config);
    std::filesystem::remove(config);
    // A folder now stands where the file was, so opening it as a file fails. The folder inside it
    // keeps it from being empty, and a plain remove can't clear it away either.
    std::filesystem::create_directories(config / "in the way");
    click(magic.appRow(AgentApp::chatgpt)->button("Disconnect"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(f.connect->states().at(AgentApp::chatgpt).kind, Kind::failed);
    // remove_all is needed because the folder has contents. The obstacle must be gone before the
    // retry, or the second disconnect would fail like the first.
    std::filesystem::remove_all(config);
    testsupport::putFile(config, saved);
    ASSERT_EQ(magic.appRow(AgentApp::chatgpt)->buttonTitles(), QStringList{"Try Again"});
    click(magic.appRow(AgentApp::chatgpt)->button("Try Again"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(f.connect->states().at(AgentApp::chatgpt).kind, Kind::ready) << "disconnected, not connected again";
}

// With now at 1000, Claude was seen 59 seconds ago and stays, Codex 61 seconds ago and drops out,
// Cursor 2 seconds ago and stays. The map is ordered by key, which would put Claude first, so
// Cursor leading the result shows that it is sorted by time.
TEST(MagicTab, WorkingNowListsClientsSeenInTheLastMinuteNewestFirst) {
    const Date now{1000};
    const std::map<std::string, MCPClient> clients{{"a", {"a", "Claude", Date{now.sinceReferenceDate - 59}}},
                                                   {"b", {"b", "Codex", Date{now.sinceReferenceDate - 61}}},
                                                   {"c", {"c", "Cursor", Date{now.sinceReferenceDate - 2}}}};
    EXPECT_EQ(MagicSettings::recentClients(clients, now), (QStringList{"Cursor", "Claude"}));
    EXPECT_TRUE(MagicSettings::recentClients({{"b", clients.at("b")}}, now).isEmpty());
}

TEST(MagicTab, CopyPromptPutsTheCommandRouteOnTheClipboardWithoutTheKey) {
    SettingsParts f;
    MagicSettings magic(*f.server, *f.connect, f.preferences);
    magic.resize(552, 900);
    magic.show();
    QPushButton* button = magic.ownAgentRow()->copyButton();
    // Measured before the click: the button must keep this width while its caption changes to the
    // shorter "Copied" and back, so that nothing beside it moves.
    const int width = button->width();
    click(button);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(copied, OwnAgentRow::prompt());
    // The path is expected in quotes, which keeps a path with spaces in one piece when the
    // prompt's command is run from a shell.
    EXPECT_TRUE(copied.contains("\"" + QCoreApplication::applicationFilePath() + "\" with the argument --mcp"));
    EXPECT_FALSE(copied.contains("47920")) << "the live address needs the access key; the prompt names the command";
    EXPECT_FALSE(copied.contains("Mac"));
    EXPECT_EQ(button->text(), "Copied");
    EXPECT_EQ(button->width(), width);
    // The caption returns on a timer, so the event loop must run until then.
    ASSERT_TRUE(testsupport::spinUntil([&] { return button->text() == "Copy Prompt"; }, 60000));
    EXPECT_EQ(button->width(), width);
}

TEST(MagicTab, TheModelOnThisComputerTakesOnlyLoopbackAddresses) {
    SettingsParts f;
    LocalModelRow row(f.preferences);
    row.show();
    EXPECT_EQ(row.status()->text(), LocalModelRow::noneText);
    struct Case {
        QString typed;
        std::optional<std::string> stored;
        bool refused;
    };
    const Case cases[] = {{"http://192.168.1.5:8080/v1", std::nullopt, true},
                          {"http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1", false},
                          {"http://example.com/v1", "http://127.0.0.1:8080/v1", true},
                          {"http://[::1]:9000/v1", "http://[::1]:9000/v1", false},
                          {"", std::nullopt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Setting the text from code doesn't count as finished editing, so commit() is called
        // directly to check and store it.
        row.addressField()->setText(c.typed);
        row.commit();
        EXPECT_EQ(f.preferences.stringValue("localModelURL"), c.stored);
        EXPECT_EQ(row.refused(), c.refused);
        if (c.refused) {
            EXPECT_EQ(row.status()->text(), LocalModelRow::refusedText);
        }
    }
    EXPECT_EQ(row.status()->text(), LocalModelRow::noneText);
    QTest::keyClicks(row.nameField(), "qwen2.5-vl");
    // Return finishes the editing here, so this half covers the route a person takes, without
    // calling commit().
    QTest::keyClick(row.nameField(), Qt::Key_Return);
    EXPECT_EQ(f.preferences.stringValue("localModelName"), "qwen2.5-vl");
    click(row.imagesSwitch());
    EXPECT_EQ(f.preferences.boolValue("localModelImages"), true);
}

// Switching Magic off disables the dependent row but must not touch that row's own preference.
// Otherwise switching Magic on again would bring back a changed value.
TEST(MagicTab, EnableMagicGreysOutShowMagicAtWorkAndKeepsItsValue) {
    SettingsParts f;
    MagicSettings magic(*f.server, *f.connect, f.preferences);
    magic.show();
    click(magic.enableRow()->toggle());
    EXPECT_EQ(f.preferences.boolValue("magicEnabled"), false);
    EXPECT_FALSE(magic.showWorkRow()->isEnabled());
    // The key was missing at the start and must still be missing: greying the row out may not
    // store false for it.
    EXPECT_FALSE(f.preferences.contains("magicShowWork"));
    click(magic.enableRow()->toggle());
    EXPECT_TRUE(magic.showWorkRow()->isEnabled());
    EXPECT_EQ(magic.agentApps(), (std::vector<AgentApp>{AgentApp::claude, AgentApp::chatgpt}))
        << "Claude Code is hidden while missing";
    // The home folder is empty, so Claude isn't found and its row offers to get it instead of to
    // connect.
    EXPECT_EQ(magic.appRow(AgentApp::claude)->buttonTitles(), QStringList{"Get Claude"});
}

// --- Updates ------------------------------------------------------------------------------------------

TEST(UpdatesTab, WithoutAnUpdaterEverythingIsDisabledAndTheNoteShows) {
    SettingsParts f;
    UpdateSettings tab(*f.updates);
    tab.show();
    // Put together from the short version and the build given in the fixture's options, so it
    // doesn't depend on the program running the tests.
    EXPECT_EQ(tab.versionValue(), "2.1 (57)");
    EXPECT_EQ(tab.lastCheckedValue(), "Never");
    EXPECT_FALSE(tab.automaticBox()->isEnabled());
    EXPECT_FALSE(tab.automaticBox()->isChecked());
    EXPECT_FALSE(tab.checkButton()->isEnabled());
    EXPECT_TRUE(tab.note()->isVisible());
    EXPECT_EQ(tab.note()->text(), UpdateSettings::noUpdaterNote);
    // Whether a releases page is named depends on the build, so the test asks for agreement
    // between button and address and holds either way.
    EXPECT_EQ(tab.releasesButton() != nullptr, !UpdateSettings::releasesURL().isEmpty());
}

// The release notes card speaks of GitHub, and shows the button that opens the page, only when the build
// names a releases page.
TEST(UpdatesTab, TheReleaseNotesCardNamesGitHubOnlyWithAReleasesPage) {
    const QString page = "https://github.com/lumivane/lumivane/releases";
    std::vector<QUrl> opened;
    // The replacement records the address and answers true, so a click opens no browser. replace()
    // returns the opener that was in place, which is kept for the end.
    const auto previous = DesktopOpener::replace([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (const QString& releases : {QString(), page}) {
        SCOPED_TRACE(releases.toStdString());
        SettingsParts f;
        UpdateSettings tab(*f.updates, releases);
        tab.resize(640, 480);
        tab.show();
        QApplication::processEvents();
        EXPECT_FALSE(testsupport::saveScreen(tab, releases.isEmpty() ? "settings-updates-no-releases-page"
                                                                       : "settings-updates-releases-page", 1)
                         .empty());
        if (releases.isEmpty()) {
            EXPECT_EQ(tab.releaseNotesText(), "Each update lists what's new before you install it.");
            EXPECT_EQ(tab.releasesButton(), nullptr);
            // Counting the buttons of this type also catches a releases button that exists on the
            // page but isn't returned by releasesButton().
            EXPECT_TRUE(tab.findChildren<PillButton*>().size() == 1u) << "only the check button";
        } else {
            EXPECT_EQ(tab.releaseNotesText(),
                      "Each update lists what's new before you install it. Every version's notes are on GitHub.");
            ASSERT_NE(tab.releasesButton(), nullptr);
            EXPECT_TRUE(tab.releasesButton()->isVisible());
            EXPECT_TRUE(tab.releasesButton()->isEnabled());
            click(tab.releasesButton());
            EXPECT_EQ(opened, std::vector<QUrl>{QUrl(page)});
        }
    }
    // The replacement refers to the local list of opened addresses, which ends with this test.
    // Left in place, a later click on a link would write to a list that is gone.
    DesktopOpener::replace(previous);
}

// --- Pictures -----------------------------------------------------------------------------------------

// Every colour of the scroll bar lies between the panel and the handle's ink over it: the bar is drawn
// from the theme alone (no bevels, no arrows, nothing from Qt's own palette).
TEST(SettingsWindowPictures, TheShortcutsScrollBarIsDrawnInTheTheme) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::grey, AppTheme::amber, AppTheme::light}) {
        SCOPED_TRACE(std::string(rawValue(theme)));
        SettingsParts f;
        f.themes.setTheme(theme);
        // Set before the window is built, together with the store's theme, because the expected
        // colours below are read from Palette and have to belong to the theme the window draws in.
        testsupport::useTheme(theme);
        SettingsWindow window(f.parts());
        window.show();
        click(window.tabButton(Tab::shortcuts));
        auto* shortcuts = qobject_cast<ShortcutSettings*>(window.content());
        ASSERT_NE(shortcuts, nullptr);
        QApplication::processEvents();
        QScrollBar* bar = shortcuts->scrollArea()->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible()) << "the list is longer than the tab";
        // The region is cut out of a picture of the window, not of the bar alone, so whatever lies
        // behind a translucent part of the bar is included. mapTo() gives the bar's corner in the
        // window's coordinates.
        const QImage picture = window.grab(QRect(bar->mapTo(&window, QPoint()), bar->size())).toImage();
        // Enlarged for the saved picture only; the pixels counted below come from the unscaled
        // one, without blending added by the scaling.
        EXPECT_FALSE(testsupport::saveScreen(picture.scaled(picture.size() * 3),
                                             "settings-shortcuts-scroll-bar-" + std::string(rawValue(theme)))
                         .empty());
        const QColor panel = Palette::panelColor();
        const QColor handle = mixColors(panel, Palette::inkColor(), 0.2);
        int handlePixels = 0;
        int strays = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                // Allows 3 on either side for rounding. With 30 in the panel and 68 in the handle,
                // 27 to 71 passes. The smaller and larger value are sorted out first because the
                // handle may be lighter than the panel in one theme and darker in another.
                const auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 3 && v <= std::max(a, b) + 3; };
                if (!between(c.red(), panel.red(), handle.red()) || !between(c.green(), panel.green(), handle.green()) ||
                    !between(c.blue(), panel.blue(), handle.blue()))
                    ++strays;
                if (std::abs(c.red() - handle.red()) <= 3 && std::abs(c.green() - handle.green()) <= 3) ++handlePixels;
            }
        EXPECT_EQ(strays, 0);
        // Needed beside the stray count: a bar painted wholly in the panel's colour would have no
        // strays and yet show no handle.
        EXPECT_GT(handlePixels, 50) << "the handle shows";
    }
    testsupport::useTheme(AppTheme::dark);
}

// Makes pictures for a person to look at. The checks ask only that something was saved, so a
// change in appearance doesn't fail here.
TEST(SettingsWindowPictures, EveryTabInDarkAndLight) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        SettingsParts f;
        f.themes.setTheme(theme);
        testsupport::useTheme(theme);
        f.server->setEnabled(false);
        SettingsWindow window(f.parts());
        window.show();
        for (const Tab tab : SettingsWindow::allTabs) {
            click(window.tabButton(tab));
            // Lets pending layout and paint events run, so the picture shows the new page in its
            // final place.
            QApplication::processEvents();
            const std::string name = "settings-" + SettingsWindow::title(tab).toLower().toStdString() + "-" +
                                     std::string(rawValue(theme));
            EXPECT_FALSE(testsupport::saveScreen(window, name, 1).empty());
        }
        click(window.tabButton(Tab::shortcuts));
        auto* shortcuts = qobject_cast<ShortcutSettings*>(window.content());
        // The filter has to be typed before the row is clicked. Once a recording runs, key presses
        // go to the recorder and not into the search field.
        QTest::keyClicks(shortcuts->searchField(), "add t");
        click(shortcuts->row(ShortcutAction::addText));
        EXPECT_FALSE(testsupport::saveScreen(window, "settings-shortcuts-recording-" + std::string(rawValue(theme)), 1).empty());
        // Ends the recording before the theme changes and the window goes, so neither happens in
        // the middle of one.
        shortcuts->recorder().stop();
        f.themes.setTheme(AppTheme::dark);
    }
}

}  // namespace
}  // namespace lumivane

namespace lumivane {
namespace {

// The update alert through the program's driver: the application's icon at its left with the title's top
// 5 points below the icon's, and the check box shown as it was told and answered as it was left.
TEST(UpdateAlertWindow, TheIconStandsBesideTheTitleAndTheCheckBoxAnswersHowItWasLeft) {
    // One flat colour, so the centre pixel keeps its exact value when the icon is scaled from 256
    // down to 64 and can be compared directly.
    QPixmap square(256, 256);
    square.fill(QColor(200, 40, 90));
    QGuiApplication::setWindowIcon(QIcon(square));
    UpdateAlert update;
    update.messageText = "A new version of Lumivane is available!";
    update.informativeText = "Lumivane 2.1 is ready to install \u2014 you have 2.0.";
    update.buttons = {"Install Update", "Remind Me Later", "Skip This Version"};
    update.appIcon = true;
    update.checkBox = UpdateAlert::CheckBox{"Automatically download and install updates in the future", true};

    AlertWindow window(AlertUpdateDriver::makeAlert(update));
    window.show();
    QApplication::processEvents();
    ASSERT_NE(window.icon(), nullptr);
    const QImage icon = window.icon()->pixmap().toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixelColor(icon.width() / 2, icon.height() / 2), QColor(200, 40, 90));
    EXPECT_EQ(window.icon()->size(), QSize(64, 64));
    auto* title = window.findChild<QLabel*>("message");
    ASSERT_NE(title, nullptr);
    // Both tops are mapped to the window first, since the two labels may have different parents
    // and their own positions couldn't be compared.
    EXPECT_EQ(title->mapTo(&window, QPoint()).y() - window.icon()->mapTo(&window, QPoint()).y(), 5);
    EXPECT_GT(title->mapTo(&window, QPoint()).x(), window.icon()->geometry().right()) << "beside it";
    ASSERT_NE(window.checkBox(), nullptr);
    EXPECT_EQ(window.checkBox()->text(), "Automatically download and install updates in the future");
    EXPECT_TRUE(window.checkBox()->isChecked());
    window.close();

    // Run through the driver: the box is unticked, then "Remind Me Later" closes the alert.
    struct Case {
        // The response is 1000 plus the button's index, so button 1 gives 1001. The final tick is
        // the starting one, reversed if toggled: ticked and toggled ends unticked, unticked and
        // toggled ends ticked, unticked and left alone stays unticked.
        bool ticked;
        bool toggle;
        int button;
        UpdateAnswer answer;
    };
    for (const Case c : {Case{true, true, 1, {1001, false}}, Case{false, true, 0, {1000, true}},
                         Case{false, false, 2, {1002, false}}}) {
        SCOPED_TRACE(c.button);
        update.checkBox->ticked = c.ticked;
        // runAlert() returns only once the alert is answered, so the clicks have to come from
        // inside its event loop. The timer is started beforehand and fires there.
        QTimer poll;
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* alert = qobject_cast<AlertWindow*>(QApplication::activeModalWidget());
            // The first ticks may come before the alert is up or while it doesn't accept input
            // yet; they return and the next one tries again. After the clicks, acted keeps further
            // ticks from pressing anything twice.
            if (acted || !alert || !alert->isVisible() || !alert->acceptsInput()) return;
            acted = true;
            // The box comes first, because the button closes the alert and the tick is then read
            // as it stands.
            if (c.toggle) click(alert->checkBox());
            click(alert->button(c.button));
        });
        poll.start(5);
        AlertUpdateDriver driver;
        const UpdateAnswer answer = driver.runAlert(update);
        EXPECT_EQ(answer.response, c.answer.response);
        EXPECT_EQ(answer.ticked, c.answer.ticked);
    }

    // Without a check box or an icon asked for, the alert has neither.
    update.checkBox.reset();
    update.appIcon = false;
    AlertWindow plain(AlertUpdateDriver::makeAlert(update));
    EXPECT_EQ(plain.checkBox(), nullptr);
    EXPECT_EQ(plain.icon(), nullptr);
    // Asking for the tick is allowed without a check box and gives false.
    EXPECT_FALSE(plain.checkBoxTicked());
    // The icon belongs to the whole application, so an empty one is set to keep the coloured
    // square out of later tests.
    QGuiApplication::setWindowIcon(QIcon());
}

// Covers the alert window directly, without the driver, in a dark and a light theme.
TEST(UpdateAlertNotes, TheChangesShowUnderWhatsNewAsBullets) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        LumivaneAlert alert;
        alert.messageText = "A new version of Lumivane is available!";
        alert.informativeText = "Lumivane 2.1 is now available \u2014 you have 2.0. Would you like to download it now?";
        alert.notes = {"Faster export", "Captions keep <their> style"};
        for (const char* title : {"Install Update", "Remind Me Later", "Skip This Version"}) alert.addButton(title);
        AlertWindow window(alert);
        auto* notes = window.findChild<QLabel*>("notes");
        ASSERT_NE(notes, nullptr);
        QTextDocument document;
        // The label holds HTML, so it is turned back into plain text the way Qt reads it.
        // "<their>" survives only if the note was escaped; otherwise it would be taken for a tag
        // and disappear from the text.
        document.setHtml(notes->text());
        EXPECT_EQ(document.toPlainText().toStdString(),
                  "What\u2019s new\n\u2022  Faster export\n\u2022  Captions keep <their> style");
        window.show();
        EXPECT_FALSE(testsupport::saveScreen(window, "update-alert-" + std::string(rawValue(theme)), 1).empty());
        // The copy differs from the first alert in its notes alone. Without notes the label must
        // not exist at all, so no empty "What's new" heading can show.
        LumivaneAlert plain = alert;
        plain.notes.clear();
        EXPECT_EQ(AlertWindow(plain).findChild<QLabel*>("notes"), nullptr);
    }
    // The theme set in the loop lasts beyond the test, and the last round leaves it on light.
    testsupport::useTheme(AppTheme::dark);
}

}  // namespace
}  // namespace lumivane
