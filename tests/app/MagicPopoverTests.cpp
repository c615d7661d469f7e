// The assistant's popover: its tabs, the agents' cards, the Local and agent forms, sending, the Ideas and
// History menus and the result note, and the window that follows the session.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QWheelEvent>
#include <QWidgetAction>

#include <set>

#include <gtest/gtest.h>

#include "app/MagicPopoverWindow.h"
#include "app/magic/AITabs.h"
#include "app/magic/AppLogo.h"
#include "app/magic/EffortChip.h"
#include "app/magic/MagicIdeas.h"
#include "app/magic/MagicMenus.h"
#include "app/magic/MagicNoteView.h"
#include "app/magic/MentionField.h"
#include "app/magic/ModelChip.h"
#include "app/magic/NoteMarkdown.h"
#include "app/magic/PromptBox.h"
#include "app/MagicPopoverSupport.h"
#include "assistant/LocalBrain.h"
#include "assistant/local/LocalRequest.h"
#include "platform/desktop/DesktopOpener.h"
#include "settings/Fonts.h"
#include "settings/Glyph.h"
#include "settings/Palette.h"
#include "settings/PillButton.h"
#include "support/EventLoop.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using namespace testsupport;
using Kind = MagicAgentKind;
using Tab = MagicAgentTab;
using Content = MagicPopover::Content;
using StateKind = AgentConnect::State::Kind;

// Runs the events already queued and comes back without waiting for more. The tests call it
// between a change made from outside the popover and the checks on what the popover then shows.
// Work done in the background needs spinUntil instead, since one turn may end before its answer is
// there.
void turn() { QCoreApplication::processEvents(); }

// Every URL handed to the desktop, while it lives.
struct OpenedPages {
    // In the order they were handed over, so back() is the page of the latest click.
    std::vector<QUrl> urls;
    // The handler that was in place before this one. It has to be given back unchanged, so two of
    // these objects must end in the reverse of the order they were made in.
    DesktopOpener::Handler previous;
    // The handler keeps a pointer to this object and writes into its urls, so the object must stay
    // where it was made for as long as the handler is installed. That is why the tests hold it as
    // a plain local, made before the fixture whose clicks it catches.
    OpenedPages() {
        previous = DesktopOpener::replace([this](const QUrl& url) {
            urls.push_back(url);
            return true;
        });
    }
    // Without this the opener would keep a handler pointing at an object that is gone, and the
    // next link opened in a later test would write through it.
    ~OpenedPages() { DesktopOpener::replace(previous); }
};

// Saves a picture of the widget and counts an empty answer from saveScreen as a failure. The check
// is an EXPECT, so one picture that can't be saved doesn't stop the pictures after it. Callers
// that draw both themes add "-dark" or "-light" to the name, which keeps the second round from
// taking the first one's name.
void shoot(QWidget& view, const std::string& name) { EXPECT_FALSE(saveScreen(view, name).empty()) << name; }

// --- Tabs ---------------------------------------------------------------------------------------------

TEST(MagicPopoverTest, TheStripFollowsTheSessionAndReopensOnTheLastTabWithThePromptKept) {
    useTheme(AppTheme::dark);
    PopoverFixture f(videoProject());
    // The prompt is set on the session before a popover exists, so the text found in the box later
    // can only have come from the session.
    f.session->setPrompt(QStringLiteral("make it pop"));
    MagicPopover& popover = f.open();
    EXPECT_EQ(popover.tabs()->selection(), Tab::claude);

    // One click has to reach three places: the session's tab, the stored preference "magicTab" and
    // the content shown. They are read straight after the click, with no turn of the event loop
    // between, so the whole path must run within the click.
    QTest::mouseClick(popover.tabs()->button(Tab::local), Qt::LeftButton);
    EXPECT_EQ(f.session->tab(), Tab::local);
    EXPECT_EQ(f.preferences.stringValue("magicTab"), "local");
    EXPECT_EQ(popover.content(), Content::localForm);
    ASSERT_NE(popover.promptBox(), nullptr);
    EXPECT_EQ(popover.promptBox()->text(), "make it pop") << "the prompt is shared by all tabs";
    EXPECT_TRUE(popover.tabs()->button(Tab::local)->on());

    // The arrow keys move along the strip, wrapping.
    popover.tabs()->button(Tab::local)->setFocus();
    // Local is at the end of the strip, so Right comes round to Claude at its start, and Left from
    // there goes back round to Local. Each key is sent to the button of the tab selected at that
    // moment.
    QTest::keyClick(popover.tabs()->button(Tab::local), Qt::Key_Right);
    EXPECT_EQ(f.session->tab(), Tab::claude);
    QTest::keyClick(popover.tabs()->button(Tab::claude), Qt::Key_Left);
    EXPECT_EQ(f.session->tab(), Tab::local);

    // open() destroys the earlier popover before it makes this one, so the reference `popover`
    // must not be used from here on. Tab and prompt are still there because the session, which
    // outlives both popovers, holds them.
    MagicPopover& again = f.open();
    EXPECT_EQ(again.tabs()->selection(), Tab::local);
    EXPECT_EQ(again.promptBox()->text(), "make it pop");
    EXPECT_EQ(MagicAgent::storedTab(f.preferences), Tab::local);
}

// --- Cards --------------------------------------------------------------------------------------------

TEST(MagicPopoverTest, NothingInstalledOffersTheAppAndItsDownloadPage) {
    // Catches the download pages. Without it the clicks below would hand real addresses to the
    // desktop of whoever runs the test.
    OpenedPages pages;
    // No program() call follows, so the fixture's home holds neither an app nor a command-line
    // tool for either agent.
    PopoverFixture f(videoProject());
    MagicPopover& popover = f.open();
    EXPECT_EQ(popover.content(), Content::getTheApp);
    EXPECT_EQ(popover.contentTitle(), "Get the Claude app");
    EXPECT_EQ(popover.contentText(),
              "Claude edits for you through the Claude app on this computer. Install it, then come back to connect.");
    EXPECT_EQ(popover.primaryButton()->text(), "Download Claude");
    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
    ASSERT_EQ(pages.urls.size(), 1u);
    EXPECT_EQ(pages.urls[0], QUrl(MagicPopover::claudeDownloadPage));
    EXPECT_EQ(popover.content(), Content::getTheApp) << "the card stays until the app is found";

    // The tab is changed on the session, not by a click on the strip: the popover has to follow
    // the session whoever changes it, and at once, as the title is read on the next line.
    f.session->setTab(Tab::chatgpt);
    EXPECT_EQ(popover.contentTitle(), "Get the ChatGPT app");
    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(pages.urls.back(), QUrl(MagicPopover::chatgptDownloadPage));
}

TEST(MagicPopoverTest, WaitingForTheClaudeAppShowsFinishAndCancelStopsTheWait) {
    PopoverFixture f(videoProject());
    // An executable stub of this name in the home's .local/bin is enough for the Claude app to
    // count as installed, which moves the card from getTheApp to connect.
    f.program("claude-desktop");
    MagicPopover& popover = f.open();
    EXPECT_EQ(popover.content(), Content::connect);
    // The waiting state is put in by hand, so no connection runs and nothing can end the wait but
    // the Cancel below.
    f.connect->setState(AgentApp::claude, {StateKind::waiting, {}});
    turn();
    EXPECT_EQ(popover.content(), Content::finishInClaude);
    EXPECT_EQ(popover.contentTitle(), "Finish in the Claude app");
    EXPECT_EQ(popover.secondaryButton()->text(), "Cancel");
    EXPECT_EQ(popover.primaryButton()->text(), "Open Claude again");
    QTest::mouseClick(popover.secondaryButton(), Qt::LeftButton);
    // Ready is what the home gives when it is looked at afresh: the app's program is there and
    // nothing is registered. A state merely left over would still be waiting, and the card would
    // still be finishInClaude.
    EXPECT_EQ(f.connect->states().at(AgentApp::claude).kind, StateKind::ready) << "the wait ends, the state is read again";
    EXPECT_EQ(popover.content(), Content::connect);
    EXPECT_FALSE(popover.connecting());
}

TEST(MagicPopoverTest, ConnectCardsChooseTheAppAndShowAFailure) {
    // claudeApp says whether the desktop app stands beside the command-line tool, and expected is
    // the app that Connect should then set up. The tool alone gives claudeCode; the tool with the
    // app gives claude, so the app wins when both are there.
    struct Case {
        const char* name;
        bool claudeApp;
        AgentApp expected;
    };
    for (const Case& c : {Case{"no Claude app: Claude Code", false, AgentApp::claudeCode},
                          Case{"the Claude app", true, AgentApp::claude}}) {
        // A fixture for each case, so that the claude-desktop stub of one can't be found by the
        // other.
        PopoverFixture f(videoProject());
        f.program("claude");
        if (c.claudeApp) f.program("claude-desktop");
        MagicPopover& popover = f.open();
        ASSERT_EQ(popover.content(), Content::connect) << c.name;
        EXPECT_EQ(popover.contentTitle(), "Connect Claude");
        EXPECT_EQ(popover.agentApp(Kind::claude), c.expected) << c.name;
        EXPECT_EQ(popover.failureLabel(), nullptr);

        // The failure is put on the app the card has chosen. The label is checked to be missing
        // before this and present after it, so it belongs to the failed state and is not an empty
        // label that stands there anyway.
        f.connect->setState(c.expected, AgentConnect::State::failed("Claude Code couldn't make the change."));
        turn();
        ASSERT_NE(popover.failureLabel(), nullptr) << c.name;
        EXPECT_EQ(popover.failureLabel()->text(), "Claude Code couldn't make the change.");
        EXPECT_EQ(popover.failureLabel()->palette().color(QPalette::WindowText), QColor(0xE5, 0x73, 0x5C));

        // Connect marks the chosen app as working (the connection runs in the background).
        std::set<AgentApp> working;
        // The working state may be over by the time the test looks, since the connection goes on
        // in the background. It is therefore collected as the signal comes, and in a set, because
        // the signal may come several times for one app.
        QObject::connect(f.connect.get(), &AgentConnect::statesChanged, [&] {
            for (const auto& [app, state] : f.connect->states())
                if (state.kind == StateKind::working) working.insert(app);
        });
        QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
        EXPECT_EQ(popover.connecting(), Kind::claude);
        // Comparing the whole set also shows that the app that was not chosen was left alone.
        EXPECT_EQ(working, std::set<AgentApp>{c.expected}) << c.name;
    }
}

TEST(MagicPopoverTest, WithTheSwitchOffConnectTurnsItOnAndAnAppAlreadyConnectedIsConnectedAtOnce) {
    PopoverFixture f(videoProject());
    // The tool and its registration are both in place, so the switch turned off on the next line
    // is the one thing that keeps the agent from counting as connected.
    f.claudeCodeConnected();
    f.server->setEnabled(false);
    MagicPopover& popover = f.open();
    ASSERT_EQ(popover.content(), Content::connect) << "with the switch off the agent is not connected";
    // This one click turns the switch on, stores that in the preferences, finds the registration
    // already there and goes to isConnected. Nothing has to be written or waited for, so every
    // check below can follow without spinUntil.
    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
    EXPECT_TRUE(f.server->enabled());
    EXPECT_EQ(f.preferences.boolValue("agentsEnabled"), true);
    EXPECT_EQ(popover.content(), Content::isConnected);
    EXPECT_EQ(popover.contentTitle(), "Claude is connected");
    EXPECT_EQ(f.connect->states().at(AgentApp::claudeCode).kind, StateKind::connected) << "no background task";
    EXPECT_FALSE(popover.connecting());
    // The click above switched the server on; it is stopped again here, and Continue below reaches
    // the form all the same.
    f.server->stop();

    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);  // Continue
    // justConnected() is what holds the popover on the "is connected" card. Continue clears it,
    // and the same connected state then shows as the form.
    EXPECT_FALSE(popover.justConnected());
    EXPECT_EQ(popover.content(), Content::agentForm);
}

TEST(MagicPopoverTest, ANewlyReadyAgentShowsIsConnectedOnlyToThePopoverThatConnectedIt) {
    PopoverFixture f(videoProject());
    // Only the tool is put in place. The registration in .codex/config.toml is still missing,
    // which leaves Connect something to do.
    f.program("codex");
    f.session->setTab(Tab::chatgpt);
    MagicPopover& popover = f.open();
    ASSERT_EQ(popover.content(), Content::connect);
    EXPECT_EQ(popover.contentText(),
              "Let ChatGPT edit for you, with your ChatGPT plan. It works through Codex in the ChatGPT app.");
    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
    // Waits for the work to end in whatever way it ends, not for success. A connection that failed
    // would also leave the working state, and the check of the content below would then show it.
    ASSERT_TRUE(spinUntil([&] { return f.connect->states().at(AgentApp::chatgpt).kind != StateKind::working; }));
    turn();
    EXPECT_EQ(popover.content(), Content::isConnected);
    EXPECT_EQ(popover.contentText(), "Tell it what to make. To edit from the ChatGPT app as well, quit and reopen it once.");

    // A second opening forgets `connecting`: a connection that completes then goes straight to the form.
    std::filesystem::remove(f.home / ".codex" / "config.toml");
    // The registration file has just been removed, but the known state is still connected.
    // refresh() has the home read again, and so the next opening starts from the connect card.
    f.refresh();
    MagicPopover& again = f.open();
    ASSERT_EQ(again.content(), Content::connect);
    QTest::mouseClick(again.primaryButton(), Qt::LeftButton);
    // Replaces the popover while its connection may still be running. The note of who pressed
    // Connect goes with the old popover, the connection itself goes on, and so this popover has no
    // reason to announce it and lands on agentForm.
    MagicPopover& third = f.open();
    ASSERT_TRUE(spinUntil([&] { return f.connect->states().at(AgentApp::chatgpt).kind != StateKind::working; }));
    turn();
    EXPECT_EQ(third.content(), Content::agentForm);
}

TEST(MagicPopoverTest, ConnectedWithoutTheToolAsksToOpenClaudeCodeOrInstallCodex) {
    PopoverFixture f(videoProject());
    // Registered, but without the tool: registerClaudeCode() writes the registration and no
    // "claude" program is made. The ChatGPT side is set up the same way on the next line, where
    // `false` leaves "codex" out.
    f.registerClaudeCode();
    f.codexConnected(false);
    f.program("codex-desktop");
    MagicPopover& popover = f.open();
    EXPECT_EQ(popover.content(), Content::getTheApp) << "neither the Claude app nor its tool";
    // Called directly, because the getTheApp card offers a download and not this action. With no
    // app to be found it must do nothing, and the empty startedApps shows that.
    popover.openClaude();
    EXPECT_TRUE(f.startedApps.empty()) << "no Claude app: nothing starts";
    f.program("claude-desktop");
    f.refresh();
    // Three things together give this card: the app is there, the agent is registered and its
    // command-line tool is missing. With the app missing too, the same registration gave getTheApp
    // above.
    ASSERT_EQ(popover.content(), Content::openClaudeCode);
    EXPECT_EQ(popover.contentTitle(), "Open Claude Code once");
    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
    // The start goes through the startApp option of the fixture, which only writes the path down,
    // so no program runs.
    ASSERT_EQ(f.startedApps.size(), 1u);
    EXPECT_EQ(f.startedApps[0].filename(), "claude-desktop");

    f.session->setTab(Tab::chatgpt);
    // Both agents share the content value openClaudeCode. Only the title, the text and the button
    // tell the ChatGPT card from the Claude one, so those are what is checked next.
    ASSERT_EQ(popover.content(), Content::openClaudeCode);
    EXPECT_EQ(popover.contentTitle(), "Install Codex once");
    EXPECT_EQ(popover.contentText(), "Magic uses Codex's command-line tool, codex. Install it, then come back.");
    EXPECT_EQ(popover.primaryButton()->text(), "Download ChatGPT");
}

TEST(MagicPopoverTest, EveryTabAndCardIsDrawn) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        useTheme(theme);
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        // A fixture for each theme, made after the theme is set. The steps below change the home
        // bit by bit, and the second round has to start from an empty one again.
        PopoverFixture f(videoProject());
        f.session->setTab(Tab::claude);
        shoot(f.open(), "magic-popover-get-the-app" + suffix);
        f.program("claude");
        f.program("claude-desktop");
        f.refresh();
        f.connect->setState(AgentApp::claude, AgentConnect::State::failed("The Claude app couldn't add Lumivane."));
        turn();
        shoot(*f.popover, "magic-popover-connect-failed" + suffix);
        f.connect->setState(AgentApp::claude, {StateKind::waiting, {}});
        turn();
        shoot(*f.popover, "magic-popover-finish-in-claude" + suffix);
        // The waiting state would otherwise go on holding the finish card, and the states read
        // from the home below would not show.
        f.connect->stopWaiting();
        f.registerClaudeCode();
        // With the app there, the agent registered and the tool taken away, the card becomes the
        // one that asks to open Claude Code. Putting the tool back a few lines on turns the same
        // home into the form.
        std::filesystem::remove(f.home / ".local/bin/claude");
        f.refresh();
        shoot(*f.popover, "magic-popover-open-claude-code" + suffix);
        f.program("claude");
        f.refresh();
        // "Beach" is the video in videoProject(), so the picture shows a mention of something that
        // really is in the project.
        f.session->setPrompt(QStringLiteral("Cut it to the beat and open on the @Beach shot"));
        shoot(*f.popover, "magic-popover-claude-form" + suffix);
        f.session->setTab(Tab::local);
        shoot(*f.popover, "magic-popover-local-form" + suffix);
        f.localReason = std::string(LocalBrain::offSentence);
        // A fresh opening, because the popover asks for the model's answer as it opens and
        // localReason has only just been set.
        shoot(f.open(), "magic-popover-local-off" + suffix);
        f.session->setTab(Tab::chatgpt);
        shoot(*f.popover, "magic-popover-chatgpt-get-the-app" + suffix);
        f.codexConnected();
        f.refresh();
        // ChatGPT is registered and has its tool by now, so connecting finds nothing left to do
        // and the card changes at once, ready for the picture.
        f.popover->connectAgent(Kind::chatgpt);
        EXPECT_EQ(f.popover->content(), Content::isConnected);
        shoot(*f.popover, "magic-popover-chatgpt-connected" + suffix);
    }
    // The theme is shared by the whole program. Left on light, it would colour the pictures and
    // palette checks of the tests that run after this one.
    useTheme(AppTheme::dark);
}

TEST(MagicPopoverTest, AnAppsLogoIsItsEntrysIconElseOurSquare) {
    PopoverFixture f(videoProject());
    AppLogo drawn(Kind::claude, 36, f.connect.get());
    EXPECT_FALSE(drawn.showsAppIcon());
    // Filled with clear pixels first, since a new QImage holds whatever was in its memory. A pixel
    // that paint() doesn't reach then stays transparent and can't pass for Claude's colour by
    // chance.
    QImage square(36, 36, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    QPainter painter(&square);
    // The empty last argument means there is no icon of the app to draw, which brings out the
    // drawn square.
    AppLogo::paint(painter, QRectF(0, 0, 36, 36), Kind::claude, {});
    painter.end();
    // Three pixels in from the left edge and halfway down is clear of the corners and of the
    // middle, so the square's own colour is found there.
    EXPECT_EQ(square.pixelColor(3, 18), QColor(0xD9, 0x77, 0x57)) << "Claude's square";

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    const auto file = f.home / "claude.png";
    ASSERT_TRUE(icon.save(QString::fromStdString(file.string())));
    f.program("claude-desktop");
    f.write(".local/share/applications/claude-desktop.desktop",
            "[Desktop Entry]\nName=Claude\nExec=claude-desktop %u\nIcon=" + file.string() + "\n");
    // A new logo is made after the program and its desktop entry exist. The entry names its icon
    // by a full path, so finding it doesn't depend on the icon theme of the computer the test runs
    // on.
    AppLogo found(Kind::claude, 36, f.connect.get());
    EXPECT_TRUE(found.showsAppIcon());
    // The entry found for Claude must not serve the other agent: ChatGPT has no entry in this home
    // and keeps the drawn square.
    AppLogo other(Kind::chatgpt, 36, f.connect.get());
    EXPECT_FALSE(other.showsAppIcon());
}

// --- The forms ----------------------------------------------------------------------------------------

// Whether the Local form shows the model's notes ("On this computer").
bool notesShown(const MagicPopover& popover) {
    // Found by type among the popover's children, hidden ones included. The form keeps its notes
    // and only hides them when there is no model, so their mere presence says nothing.
    const auto notes = popover.findChildren<PlanNote*>();
    // isVisibleTo() asks whether the note would show if the popover did, which keeps the answer
    // independent of the popover's own visibility. With no notes at all the result is false.
    return std::any_of(notes.begin(), notes.end(), [&](const PlanNote* note) { return note->isVisibleTo(&popover); });
}

TEST(MagicPopoverTest, TheLocalFormFollowsTheProjectAndTheModelsAvailability) {
    PopoverFixture f(audioOnlyProject());
    f.session->setTab(Tab::local);
    MagicPopover& popover = f.open();
    // A clip on an audio track is not yet an edit. Title, placeholder and ideas all turn on this
    // one answer, and adding the Beach clip further down flips it.
    EXPECT_FALSE(MagicPopover::hasEdit(*f.editor));
    EXPECT_EQ(popover.contentTitle(), "What should it make?");
    EXPECT_EQ(popover.promptBox()->placeholder(), MagicPopover::localPlaceholder(false));
    // The line before ties the box to localPlaceholder(); this one fixes the words themselves, so
    // a change of both together is still noticed.
    EXPECT_EQ(popover.promptBox()->placeholder(),
              "Describe the video you want (length, pace, look, music, vertical), or leave this empty for the best cut.");
    QMenu* ideas = popover.openIdeas();
    ASSERT_NE(ideas, nullptr);
    QStringList sections;
    // A section heading in a QMenu is a separator with a text. Plain separators have none and are
    // passed over, as are the ideas themselves.
    for (QAction* action : ideas->actions())
        if (action->isSeparator() && !action->text().isEmpty()) sections << action->text();
    EXPECT_EQ(sections, (QStringList{"Create", "Sound"}));
    ideas->close();

    // One video clip more: the edit's wording, Improve first.
    f.editor->load(videoProject(), std::nullopt, false);
    // The popover stays open while the project is replaced. Its wording must change by the
    // editor's news alone, without a new opening.
    turn();
    EXPECT_EQ(popover.contentTitle(), "What should change?");
    EXPECT_EQ(popover.promptBox()->placeholder(),
              "Describe what to change (length, pace, look, music, vertical), or leave this empty to improve the edit.");
    // The menu is opened again rather than looked at again, since its sections are chosen for the
    // project as it was when it opened.
    ideas = popover.openIdeas();
    EXPECT_EQ(ideas->actions()[0]->text(), "Improve");
    ideas->close();

    // A model to ask: the box, its notes, no reason.
    EXPECT_TRUE(popover.promptBox()->isVisibleTo(&popover));
    ASSERT_NE(popover.reasonLabel(), nullptr);
    EXPECT_FALSE(popover.reasonLabel()->isVisibleTo(&popover));
    EXPECT_TRUE(notesShown(popover));

    // The model off: the box stays (the rule readers need no model), the sentence that says why stands
    // faint under it in place of the model's notes; Ideas and History as ever; Make it still sends.
    f.localReason = std::string(LocalBrain::offSentence);
    // This destroys the popover used so far, so `popover` must not be touched below. The off state
    // comes from localReason, which the fixture's options read as the new one opens.
    MagicPopover& off = f.open();
    ASSERT_NE(off.promptBox(), nullptr);
    EXPECT_TRUE(off.promptBox()->isVisibleTo(&off));
    EXPECT_EQ(off.promptBox()->placeholder(), MagicPopover::localPlaceholder(true));
    ASSERT_NE(off.reasonLabel(), nullptr);
    EXPECT_TRUE(off.reasonLabel()->isVisibleTo(&off));
    EXPECT_EQ(off.reasonLabel()->text().toStdString(), LocalBrain::offSentence);
    EXPECT_EQ(off.reasonLabel()->palette().color(QPalette::WindowText), Palette::textFaintColor());
    EXPECT_EQ(off.reasonLabel()->font().pointSizeF(), interfaceFont(11).pointSizeF());
    // Both positions are brought into the popover's coordinates before they are compared: the
    // label's top must be at or below the box's top plus its height.
    EXPECT_GE(off.reasonLabel()->mapTo(&off, QPoint(0, 0)).y(),
              off.promptBox()->mapTo(&off, QPoint(0, off.promptBox()->height())).y())
        << "under the box";
    EXPECT_FALSE(notesShown(off));
    ASSERT_NE(off.ideasButton(), nullptr);
    ASSERT_NE(off.historyButton(), nullptr);
    EXPECT_TRUE(off.ideasButton()->isVisibleTo(&off));
    EXPECT_TRUE(off.historyButton()->isVisibleTo(&off));
    QMenu* offIdeas = off.openIdeas();
    ASSERT_NE(offIdeas, nullptr);
    EXPECT_EQ(offIdeas->actions()[0]->text(), "Improve");
    offIdeas->close();
    ASSERT_NE(off.primaryButton(), nullptr);
    EXPECT_TRUE(off.primaryButton()->isEnabled());
    QTest::mouseClick(off.primaryButton(), Qt::LeftButton);
    // The prompt was left empty and the model is off, yet the request still reaches the hook.
    // Whether it can be carried out is settled behind the hook, not by the form.
    ASSERT_EQ(f.hooked.size(), 1u);
    EXPECT_EQ(f.closes, 1);
}

TEST(MagicPopoverTest, TheProbesAnswerArrivesAfterTheFormShows) {
    PopoverFixture f(videoProject());
    f.session->setTab(Tab::local);
    // Held by reference in the probe below, so changing it later changes what the next probe
    // answers. It must outlive the popover, and does, being declared before it.
    std::optional<std::string> later = std::string(LocalBrain::notReadySentence);
    MagicPopover::Options options = f.options();
    // Only the probe is replaced. localOffNow still gives the fixture's localReason, which is
    // unset, so the form opens as if the model were usable and the probe's answer contradicts it
    // afterwards.
    options.localProbe = [&later] { return answered(later); };
    // Made here instead of by open(), with a close handler that does nothing. It is declared last
    // and so goes first, before the options, the answer and the fixture it refers to.
    MagicPopover popover(*f.editor, *f.session, *f.connect, *f.server, [] {}, options);
    popover.show();
    PromptBox* box = popover.promptBox();
    ASSERT_NE(box, nullptr) << "the form shows while the probe runs";
    QTest::keyClicks(box->field(), QStringLiteral("zoom"));
    ASSERT_TRUE(spinUntil([&] { return popover.reasonLabel() && popover.reasonLabel()->isVisible(); }));
    EXPECT_EQ(popover.reasonLabel()->text().toStdString(), LocalBrain::notReadySentence);
    // The same pointer means that the form was adjusted and not built anew. A new box would drop
    // the keyboard focus in the middle of a word.
    EXPECT_EQ(popover.promptBox(), box) << "the box the person types in stays";
    EXPECT_EQ(box->text(), "zoom");
    EXPECT_FALSE(notesShown(popover));

    // The next opening finds the model: the line goes, the notes come back.
    later.reset();
    popover.hide();
    // Hiding and showing the same popover counts as a new opening: the probe is asked again and
    // this time finds the model usable.
    popover.show();
    ASSERT_TRUE(spinUntil([&] { return popover.reasonLabel() && !popover.reasonLabel()->isVisible(); }));
    EXPECT_EQ(popover.promptBox(), box);
    EXPECT_TRUE(notesShown(popover));
}

// Without a model the Local box still reaches the rule readers; what they don't take is answered with why.
TEST(MagicPopoverTest, WithoutAModelTheLocalBoxStillEdits) {
    PopoverFixture f(videoProject());
    std::vector<std::string> lines;
    // Real LocalRequests take the place of the fixture's recording hook in this test, so a request
    // typed in the box goes all the way to an edit of the project.
    LocalRunSetup setup;
    setup.state = &f.magic;
    setup.session = f.session.get();
    setup.show = MagicShowSeam{};
    // Log lines go into a vector of this test. It is declared before `requests`, which writes to
    // it, and therefore outlives it.
    setup.log.writer = [&lines](const std::string& line) { lines.push_back(line); };
    LocalRequests requests(std::move(setup));
    MagicPopover::localRequestHook() = [&requests](const QString& request,
                                                   const std::vector<MagicMention::Picked>& picks, EditorModel& editor) {
        requests.start(request, editor, picks);
    };
    f.session->setTab(Tab::local);
    MagicPopover::Options options = f.options();
    options.localOffNow = {};  // the program's own answers, from the editor's settings: none set up
    options.localProbe = {};

    MagicPopover& popover = f.open(options);
    ASSERT_NE(popover.promptBox(), nullptr);
    ASSERT_NE(popover.reasonLabel(), nullptr);
    ASSERT_TRUE(popover.reasonLabel()->isVisibleTo(&popover));
    EXPECT_EQ(popover.reasonLabel()->text().toStdString(), LocalBrain::offSentence);
    QTest::keyClicks(popover.promptBox()->field(), QStringLiteral("add a title \"Hello\""));
    QTest::keyClick(popover.promptBox()->field(), Qt::Key_Return);
    // Both parts are needed: the request must have finished and its note must have arrived. With
    // only the first, the wait could end before the request had even started.
    ASSERT_TRUE(spinUntil([&] { return requests.running() == 0 && f.session->note().has_value(); }));
    const auto titled = [](const Project& p) {
        return p.clips.find([](const Clip& c) { return c.kind == ClipKind::text && c.text.string == "Hello"; });
    };
    EXPECT_TRUE(titled(f.editor->project()));
    EXPECT_TRUE(f.session->note()->changed);
    ASSERT_TRUE(f.editor->project().magicHistory);
    EXPECT_EQ((*f.editor->project().magicHistory)[0].text, "add a title \"Hello\"");

    // The first note has to go before the second request, or the wait below would be satisfied by
    // it at once and the checks would read the old answer.
    f.session->setNote(std::nullopt);
    const Project before = f.editor->project();
    MagicPopover& again = f.open(options);
    QTest::keyClicks(again.promptBox()->field(), QStringLiteral("make it feel warmer"));
    QTest::keyClick(again.promptBox()->field(), Qt::Key_Return);
    // No rule reader takes "make it feel warmer", so this request ends in a note that carries the
    // off sentence, unchanged and without an alert.
    ASSERT_TRUE(spinUntil([&] { return requests.running() == 0 && f.session->note().has_value(); }));
    EXPECT_EQ(f.session->note()->text.toStdString(), LocalBrain::offSentence);
    EXPECT_FALSE(f.session->note()->changed);
    EXPECT_EQ(f.session->note()->detail, "On this computer");
    EXPECT_TRUE(f.dialogs->alerts.empty());
    // Only the clips are compared. Sending writes the request into the project's history, so the
    // whole project would differ even though nothing was edited.
    EXPECT_EQ(f.editor->project().clips, before.clips);
    // The fixture was declared first and would otherwise keep its popover until after `requests`
    // is gone. Closing it here ends it while everything it can reach is still alive.
    f.popover.reset();
}

TEST(MagicPopoverTest, TheAgentFormCarriesItsChipsPlaceholderAndPlan) {
    PopoverFixture f(audioOnlyProject());
    f.claudeCodeConnected();
    f.codexConnected();
    f.session->setTab(Tab::chatgpt);
    MagicPopover& popover = f.open();
    ASSERT_EQ(popover.content(), Content::agentForm);
    EXPECT_EQ(popover.promptBox()->placeholder(),
              "Describe the video you want, or leave this empty and ChatGPT will make the best video it can from the "
              "clips and music in your Media.");
    EXPECT_EQ(MagicPopover::placeholder(Kind::claude, true),
              "Describe what to change, or leave this empty and Claude will make the best video it can from your Media.");
    const auto notes = popover.findChildren<PlanNote*>();
    // Exactly one note: changing what the popover shows must not leave a plan note of another form
    // behind.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0]->text(), "Uses your ChatGPT plan");
    ASSERT_NE(popover.modelChip(), nullptr);
    EXPECT_EQ(popover.modelChip()->kind(), Kind::chatgpt);
    EXPECT_EQ(popover.modelChip()->choice().model, f.session->chosenModel(Kind::chatgpt));
    // The field, then the model chip, then the effort chip.
    const auto nextStop = [](QWidget* from) {
        // Qt's focus chain is a ring that also holds widgets Tab doesn't stop at. The walk skips
        // those, and the comparison with `from` ends it if the ring has no other stop.
        QWidget* next = from->nextInFocusChain();
        while (next != from && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        return next;
    };
    EXPECT_EQ(nextStop(popover.promptBox()->field()), popover.modelChip());
    EXPECT_EQ(nextStop(popover.modelChip()), popover.effortChip());
}

// --- Sending ------------------------------------------------------------------------------------------

TEST(MagicPopoverTest, SendingOnAnAgentTabStartsTheRunWithTheUntrimmedTextThenEmptiesTheBox) {
    PopoverFixture f(videoProject());
    f.claudeCodeConnected();
    MagicPopover& popover = f.open();
    ASSERT_EQ(popover.content(), Content::agentForm);
    // The blanks and the line break are there on purpose. They must survive in the box and in the
    // text the agent gets, while the history below keeps "tighten it" without them.
    f.session->setPrompt(QStringLiteral("  tighten it \n"));
    EXPECT_EQ(popover.promptBox()->text(), "  tighten it \n");
    QTest::keyClick(popover.promptBox()->field(), Qt::Key_Return);
    EXPECT_EQ(f.closes, 1);
    ASSERT_EQ(f.started.size(), 1u);
    EXPECT_EQ(f.started[0].request, "  tighten it \n");
    EXPECT_EQ(f.started[0].kind, Kind::claude);
    EXPECT_EQ(f.started[0].promptThen, "  tighten it \n") << "the box empties after the run starts";
    EXPECT_EQ(f.session->prompt(), "");
    ASSERT_TRUE(f.editor->project().magicHistory);
    EXPECT_EQ((*f.editor->project().magicHistory)[0].text, "tighten it");
    EXPECT_EQ((*f.editor->project().magicHistory)[0].tab, "claude");
    EXPECT_FALSE(f.session->asking());
}

// The mentions picked into the box are the session's with its prompt: kept when the popover closes and
// opens again, moved with the text typed before them, and there when the run starts.
TEST(MagicPopoverTest, PickedMentionsStayWithThePromptUntilTheRunStarts) {
    PopoverFixture f(videoProject());
    f.claudeCodeConnected();
    MagicPopover* popover = &f.open();
    ASSERT_EQ(popover->content(), Content::agentForm);
    // videoProject() makes the Song first and the Beach video second, so index 1 is Beach.
    const Uuid beach = f.editor->project().assets[1].id;
    QTest::keyClicks(popover->promptBox()->field(), QStringLiteral("trim @Bea"));
    QCoreApplication::processEvents();
    QTest::keyClick(popover->promptBox()->field(), Qt::Key_Return);  // picks the row
    // The range is start and length in the prompt: "trim " takes 5 characters, so the mention
    // starts at 5, and "@Beach" is 6 long. The space after it in the prompt was added by the pick.
    const std::vector<MagicMention::Picked> expected = {{{5, 6}, QStringLiteral("@Beach"), MagicMention::media(beach)}};
    EXPECT_EQ(f.session->prompt(), "trim @Beach ");
    EXPECT_EQ(f.session->promptPicks(), expected);

    // The pointer is set anew because open() destroys the popover it pointed to.
    popover = &f.open();
    EXPECT_EQ(popover->promptBox()->picks(), expected) << "kept with the prompt";
    // A cursor newly made on a document stands at position 0, so the typing below goes in front of
    // the mention. "now " is 4 characters long and moves the range from 5 to 9.
    QTextCursor start(popover->promptBox()->field()->document());
    popover->promptBox()->field()->setTextCursor(start);
    QTest::keyClicks(popover->promptBox()->field(), QStringLiteral("now "));
    const std::vector<MagicMention::Picked> moved = {{{9, 6}, QStringLiteral("@Beach"), MagicMention::media(beach)}};
    EXPECT_EQ(f.session->prompt(), "now trim @Beach ");
    EXPECT_EQ(f.session->promptPicks(), moved);
    QTest::keyClick(popover->promptBox()->field(), Qt::Key_End);
    QTest::keyClick(popover->promptBox()->field(), Qt::Key_Return);
    // One run in all: the first Return picked the row from the list and sent nothing, and only the
    // second one, with no list open, sent.
    ASSERT_EQ(f.started.size(), 1u);
    EXPECT_TRUE(f.session->promptPicks().empty()) << "gone with the prompt the run took";
}

// The Local send hands over the mentions picked into the prompt, where they stand in the trimmed request.
TEST(MagicPopoverTest, SendingLocallyHandsThePickedMentionsOverWithTheTrimmedText) {
    PopoverFixture f(videoProject());
    f.session->setTab(Tab::local);
    MagicPopover& popover = f.open();
    const Uuid beach = f.editor->project().assets[1].id;
    f.session->setPrompt(QStringLiteral(" \t trim @Beach now "));
    // A space, a tab and a space come before "trim ", so the mention starts at 3 + 5 = 8. Trimming
    // takes those 3 characters away, and the range handed to the hook has to become {5, 6}; left
    // at 8 it would point into " now".
    f.session->setPromptPicks({{{8, 6}, QStringLiteral("@Beach"), MagicMention::media(beach)}});
    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
    ASSERT_EQ(f.hooked.size(), 1u);
    EXPECT_EQ(f.hooked[0].request, "trim @Beach now");
    const std::vector<MagicMention::Picked> expected = {{{5, 6}, QStringLiteral("@Beach"), MagicMention::media(beach)}};
    EXPECT_EQ(f.hooked[0].picks, expected);
    EXPECT_TRUE(f.session->promptPicks().empty());
}

TEST(MagicPopoverTest, SendingLocallyEmptiesTheBoxBeforeTheHookGetsTheTrimmedText) {
    PopoverFixture f(videoProject());
    f.session->setTab(Tab::local);
    MagicPopover& popover = f.open();
    f.session->setPrompt(QStringLiteral("\t make it calm  "));
    QTest::mouseClick(popover.primaryButton(), Qt::LeftButton);
    ASSERT_EQ(f.hooked.size(), 1u);
    EXPECT_EQ(f.hooked[0].request, "make it calm");
    // The other way round from an agent's run: here the box is already empty when the request is
    // handed over, there it still held the text.
    EXPECT_EQ(f.hooked[0].promptThen, "");
    EXPECT_EQ(f.hooked[0].historyThen, 1u) << "recorded before the hook runs";
    EXPECT_EQ((*f.editor->project().magicHistory)[0].tab, "local");
    EXPECT_EQ(f.closes, 1);

    // An empty request records nothing and still reaches the hook.
    f.open();
    // The first send emptied the session's prompt, so this one has nothing to record. Called
    // directly, it takes the same way as the button.
    f.popover->sendLocal();
    ASSERT_EQ(f.hooked.size(), 2u);
    EXPECT_EQ(f.hooked[1].request, "");
    EXPECT_EQ(f.editor->project().magicHistory->size(), 1u);

    // No hook: nothing happens beyond the close and the history.
    MagicPopover::localRequestHook() = {};
    // Opening doesn't put a hook back: the fixture sets it once, in its constructor. The popover
    // therefore really runs without one here, and hooked stays at 2 while the history still grows.
    f.open();
    f.session->setPrompt(QStringLiteral("more"));
    f.popover->sendLocal();
    EXPECT_EQ(f.hooked.size(), 2u);
    EXPECT_EQ(f.editor->project().magicHistory->size(), 2u);
}

// --- Ideas and History --------------------------------------------------------------------------------

TEST(MagicIdeasTest, TablesAndSections) {
    // The flag says whether there is an edit already. With one, Improve stands before the other
    // two sections, which makes three; without one it is left out, as in the agents' table below,
    // which then begins with Create.
    const auto local = localIdeas(true);
    ASSERT_EQ(local.size(), 3u);
    EXPECT_EQ(local[0].title, "Improve");
    EXPECT_EQ(local[0].rows.size(), 4u);
    EXPECT_EQ(local[1].rows.size(), 5u);
    EXPECT_EQ(local[2].rows.size(), 1u);
    EXPECT_EQ(local[1].rows[3].name, "Timelapse");
    EXPECT_EQ(local[1].rows[3].prompt, "Speed every shot up 8x, over the music.");
    const auto agent = agentIdeas(false);
    ASSERT_EQ(agent.size(), 2u);
    EXPECT_EQ(agent[0].title, "Create");
    EXPECT_EQ(agent[0].rows.size(), 5u);
    EXPECT_EQ(agent[1].rows[1].symbol, "music.note");
    EXPECT_EQ(agentIdeas(true)[0].rows[2].name, "Smooth it out");
    // Every symbol of both tables is one of ours.
    for (const auto& sections : {localIdeas(true), agentIdeas(true)})
        for (const auto& section : sections)
            for (const auto& row : section.rows) EXPECT_TRUE(Glyph::isKnown(row.symbol.toStdString())) << row.symbol.toStdString();
}

// Runs of blanks become one space, and words fill at most two lines of 34 characters. A word too
// long for a line is cut without a mark; an ellipsis stands only where whole words are left over.
TEST(MagicIdeasTest, WrapHistoryText) {
    const QString forty(40, QLatin1Char('a'));
    struct Case {
        QString text;
        QString wrapped;
    };
    // In the line of numbers, "one" to "seven" take 33 characters, and " eight" would make 39, so
    // it starts the second line. "eight" to "twelve" take 28, " thirteen" would make 37, and the
    // ellipsis stands in its place.
    const Case cases[] = {
        {"", ""},
        {" \t\n ", ""},
        {"make it  shorter\tand\nfaster", "make it shorter and faster"},
        {forty, QString(34, QLatin1Char('a'))},
        {"word " + forty, "word\n" + QString(34, QLatin1Char('a'))},
        {"one two three four five six seven eight nine ten eleven twelve thirteen",
         "one two three four five six seven\neight nine ten eleven twelve\u2026"},
        // A full second line is cut to 33 characters before the ellipsis.
        {"x " + forty + " y", "x\n" + QString(33, QLatin1Char('a')) + "\u2026"},
        // An emoji (several code units, one character) counts once.
        {QString("\U0001F3AC").repeated(34) + " z", QString("\U0001F3AC").repeated(34) + "\nz"},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapHistoryText(c.text), c.wrapped) << c.text.toStdString();
}

TEST(MagicPopoverTest, AnIdeaReplacesThePromptAndLeavesThePopoverOpen) {
    PopoverFixture f(videoProject());
    f.session->setTab(Tab::local);
    MagicPopover& popover = f.open();
    f.session->setPrompt(QStringLiteral("something else"));
    QMenu* menu = popover.openIdeas();
    ASSERT_NE(menu, nullptr);
    QAction* calm = nullptr;
    // The row is found by its name, so a change in the order of the ideas doesn't matter here. The
    // action's data carries the name of the symbol drawn beside it.
    for (QAction* action : menu->actions())
        if (action->text() == "Slow and calm") calm = action;
    ASSERT_NE(calm, nullptr);
    EXPECT_EQ(calm->data().toString(), "tortoise");
    calm->trigger();
    EXPECT_EQ(f.session->prompt(), "Make a calm 60 second cut.");
    EXPECT_EQ(popover.promptBox()->text(), "Make a calm 60 second cut.");
    // An idea only fills the box. The person can still change the words, so nothing is sent and
    // nothing closes.
    EXPECT_EQ(f.closes, 0);
    menu->close();
}

// Makes a history whose tabs go round claude, chatgpt, local: entry 0 is Claude's, 1 ChatGPT's, 2
// Local's, 3 Claude's again. Three entries are therefore enough to see each badge.
std::vector<MagicHistory::Entry> entries(int count) {
    std::vector<MagicHistory::Entry> made;
    for (int i = 0; i < count; ++i)
        made.push_back({"request " + std::to_string(i), i % 3 == 0 ? "claude" : i % 3 == 1 ? "chatgpt" : "local", {}});
    return made;
}

TEST(MagicPopoverTest, TheHistoryListShowsEightRowsAndABarOnlyBeyondThem) {
    // The two counts on either side of the limit of eight passed to the list.
    for (const int count : {8, 9}) {
        HistoryList list(entries(count), 8, [](const QString&) {});
        int eight = 0;
        // The expected height is added up from the rows themselves, since a row of two lines
        // stands higher than a row of one. For nine entries it is still the first eight that
        // count, and the ninth has to be scrolled to.
        for (int i = 0; i < 8; ++i) eight += list.rows()[static_cast<std::size_t>(i)]->height();
        EXPECT_EQ(list.height(), eight) << count;
        // The list is not shown here, so the bar's visibility would say nothing; its policy tells
        // whether it may appear.
        const bool bar = list.scroll()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        EXPECT_EQ(bar, count > 8) << count;
        if (count == 8) {
            EXPECT_EQ(list.width(), HistoryList::rowWidth);
        }
    }
    HistoryList list(entries(3), 8, [](const QString&) {});
    EXPECT_EQ(list.rows()[0]->badgeText(), "Claude");
    EXPECT_EQ(list.rows()[1]->badgeText(), "ChatGPT");
    EXPECT_EQ(list.rows()[2]->badgeText(), "Local");
    EXPECT_EQ(HistoryRow::badge("gpt"), "");

    const std::string longText = "Make a fast, punchy 15 to 30 second vertical video for Reels and TikTok with titles";
    HistoryRow row({longText, "claude", {}}, [](const QString&) {}, 330);
    EXPECT_EQ(row.shownText().count('\n'), 1);
    EXPECT_TRUE(row.shownText().endsWith(QStringLiteral("\u2026")));
    // The row shows a shortened text, so the tooltip has to hold all of it.
    EXPECT_EQ(row.toolTip().toStdString(), longText);
    HistoryRow one({"short", "local", {}}, [](const QString&) {}, 330);
    EXPECT_GT(row.height(), one.height()) << "two lines stand higher than one";
}

TEST(MagicPopoverTest, TheHistoryMenuOpensUnderItsButtonAndAPickClosesItFirst) {
    PopoverFixture f(videoProject());
    f.session->setTab(Tab::local);
    MagicPopover& popover = f.open();
    QMenu* empty = popover.openHistory();
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->actions().size(), 2);
    EXPECT_EQ(empty->actions()[0]->text(), "History");
    EXPECT_EQ(empty->actions()[1]->text(), "Prompts you send show up here.");
    EXPECT_FALSE(empty->actions()[1]->isEnabled());
    empty->close();

    // Recorded in the editor directly, without twenty rounds of sending. The menu opened
    // afterwards must be built from the project's history as it now is.
    for (int i = 0; i < 20; ++i) f.editor->recordMagicRequest("request number " + std::to_string(i), Tab::claude);
    QMenu* menu = popover.openHistory();
    ASSERT_TRUE(spinUntil([&] { return menu->isVisible(); }));
    const QPoint under = popover.historyButton()->mapToGlobal(QPoint(0, popover.historyButton()->height() + 12));
    EXPECT_EQ(menu->pos(), under);
    // The rows are not menu items of their own. The menu's last action holds one widget, the list,
    // which is how it can scroll inside the menu.
    auto* holder = qobject_cast<QWidgetAction*>(menu->actions().back());
    ASSERT_NE(holder, nullptr);
    auto* list = qobject_cast<HistoryList*>(holder->defaultWidget());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().size(), 20u);
    EXPECT_EQ(list->rows()[0]->entry().text, "request number 19") << "newest first";
    shoot(*menu, "magic-popover-history-menu");

    // Starts out true so that the test fails if the prompt's signal doesn't come at all. The
    // signal's handler then notes whether the menu was still up at that very moment.
    bool menuOpenWhenFilled = true;
    QObject::connect(f.session.get(), &MagicAgent::promptChanged, [&] { menuOpenWhenFilled = menu->isVisible(); });
    HistoryRow* third = list->rows()[2];
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    // Newest first, row 0 is request 19, so row 2 is request 17.
    EXPECT_EQ(f.session->prompt(), "request number 17");
    EXPECT_FALSE(menuOpenWhenFilled);
}

TEST(MagicPopoverTest, TheHistorySwitchOpensTheMenuAfterItsDelay) {
    // The switch is given as an argument of the fixture's session, which is where the popover
    // finds it on opening.
    PopoverFixture f(videoProject(), {"lumivane", "--magic-history-menu"});
    f.session->setTab(Tab::local);
    f.open();
    ASSERT_FALSE(f.steps.empty());
    // The fixture's schedule option keeps the delay and the step instead of starting a timer. The
    // test can check the 1200 milliseconds and then run the step itself without waiting for them.
    EXPECT_EQ(f.steps.back().first, std::chrono::milliseconds(1200));
    f.steps.back().second();
    const auto menus = f.popover->findChildren<QMenu*>(QStringLiteral("historyMenu"));
    ASSERT_EQ(menus.size(), 1);
    EXPECT_TRUE(menus[0]->isVisible());
    menus[0]->close();
}

// --- The note -----------------------------------------------------------------------------------------

TEST(NoteMarkdownTest, InlineMarksOnlyAndSafeLinks) {
    struct Case {
        QString text;
        QString html;
    };
    // Headings, list marks, line breaks and double spaces stay as typed, and a mark without its
    // partner stays as text. A link whose address is not a web address leaves only its label. In
    // the `run` case the address ends at the first ")", which is why the second one is left
    // standing after the label.
    const Case cases[] = {
        {"*soft* and _soft_", "<i>soft</i> and <i>soft</i>"},
        {"**bold** and __bold__", "<b>bold</b> and <b>bold</b>"},
        {"`a < b`", "<code style=\"font-family:'DejaVu Sans Mono','Noto Sans Mono',monospace\">a &lt; b</code>"},
        {"# Title\n- item\n\nend  here", "# Title\n- item\n\nend  here"},
        {"snake_case_name and 2 * 3", "snake_case_name and 2 * 3"},
        {"**open only", "**open only"},
        {"\\*not\\*", "*not*"},
        {"[site](https://example.com/a?b=1&c=2)",
         "<a href=\"https://example.com/a?b=1&amp;c=2\" style=\"color:#8AB4FF; text-decoration:none\">site</a>"},
        {"[run](javascript:alert(1))", "run)"},
        {"[file](file:///etc/passwd)", "file"},
        {"[x](ftp://host/)", "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(noteMarkdownHtml(c.text), c.html) << c.text.toStdString();
    // The answer is optional: text that is not valid UTF-16 gives no result at all, which is
    // different from an empty one.
    EXPECT_FALSE(noteMarkdownHtml(QString(QChar(0xD800)) + "x")) << "a lone surrogate can't be read";
    EXPECT_FALSE(isOpenableNoteLink("javascript:alert(1)"));
    EXPECT_TRUE(isOpenableNoteLink("http://example.com"));
}

// What an outside agent may end with: 25,000 nested links (144 KB), 300 KB of "*a ", 1 MB of plain
// text, and marks nested thousands deep.
struct HostileNote {
    // Names the case in failure messages, and the scrolling test also picks its special checks by
    // it, so a new name here has to be changed there as well.
    const char* name;
    QString text;
};
std::vector<HostileNote> hostileNotes() {
    // Each text attacks a different part of the reader: link brackets that nest, openers that find
    // no closer, sheer length (12 × 87,382 = 1,048,584 characters), long runs of one mark, and all
    // marks mixed.
    return {
        {"nested links", QString(25000, QLatin1Char('[')) + "x" + QStringLiteral("](http://x)").repeated(25000)},
        {"runs of *a", QStringLiteral("*a ").repeated(100000)},
        {"plain megabyte", QStringLiteral("plain words ").repeated(87382)},
        {"deep strong", QString(20000, QLatin1Char('*')) + "a" + QString(20000, QLatin1Char('*'))},
        {"unclosed everything", QStringLiteral("_*[`").repeated(50000)},
    };
}

TEST(NoteMarkdownTest, HostileTextsAreReadWithinTheBoundOfWork) {
    for (const HostileNote& note : hostileNotes()) {
        // The reader counts its own steps, and the bound grows in step with the length of the
        // text. Counting instead of timing gives the same verdict on a slow computer as on a fast
        // one, and a reader that looks back over the text for every mark would go far past the
        // bound.
        std::size_t steps = 0;
        const std::optional<QString> html = noteMarkdownHtml(note.text, &steps);
        ASSERT_TRUE(html) << note.name;
        EXPECT_LE(steps, noteMarkdownStepsPerCharacter * static_cast<std::size_t>(note.text.size())) << note.name;
    }
    // Marks pair by their neighbours and the nearest opener; a link holds no link.
    const std::pair<QString, QString> pairs[] = {
        {"***a***", "<i><b>a</b></i>"},
        {"*a **b***", "<i>a <b>b</b></i>"},
        {"``co`de``", "<code style=\"font-family:'DejaVu Sans Mono','Noto Sans Mono',monospace\">co`de</code>"},
        {"[[a](http://u)](http://v)",
         "[<a href=\"http://u\" style=\"color:#8AB4FF; text-decoration:none\">a</a>](http://v)"},
        {"[a\n\nb](http://u)", "[a\n\nb](http://u)"},
    };
    for (const auto& [text, html] : pairs) EXPECT_EQ(noteMarkdownHtml(text), html) << text.toStdString();
}

// The note's text, where it scrolls.
QTextBrowser* bodyOf(const MagicNoteView& view) { return view.findChild<QTextBrowser*>(QStringLiteral("noteBody")); }

struct NoteFixture : PopoverFixture {
    NoteFixture() : PopoverFixture(videoProject()) {}
    // Counts the calls of the note's close handler. The handler does nothing else, so the note
    // stays up and several keys can be tried on the same one. It runs on from note to note and is
    // apart from the popover's own `closes`.
    int noteCloses = 0;
    // Declared in the derived fixture, so it is destroyed before the editor and the connection in
    // the base, both of which it refers to.
    std::unique_ptr<MagicNoteView> view;
    // Puts up a note in place of the one before, which is destroyed, so references from an earlier
    // call must not be used after the next. No agent means the note is Local's.
    MagicNoteView& show(std::optional<Kind> agent, QString text, bool changed, QString detail) {
        view = std::make_unique<MagicNoteView>(MagicAgent::makeNote(agent, std::move(text), changed, std::move(detail)),
                                               *editor, [this] { ++noteCloses; }, connect.get());
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // Makes the note the active window, without which QApplication::focusWidget() need not
        // answer with a widget in it and the keyboard checks would rest on the window system.
        QApplication::setActiveWindow(view.get());
        turn();
        return *view;
    }
};

TEST(MagicNoteTest, HeaderBodyAndButtons) {
    NoteFixture f;
    MagicNoteView& local = f.show(std::nullopt, "", false, "On this computer · 3s");
    EXPECT_EQ(local.width(), 340);
    EXPECT_EQ(local.title(), "Local");
    auto* glyph = qobject_cast<Glyph*>(local.icon());
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->symbol(), MagicNoteView::localSymbol);
    // A note without words of its own still says something: an empty text reads "Done.".
    EXPECT_EQ(bodyOf(local)->toPlainText(), "Done.");
    // `changed` was false, so there is nothing to take back and the button isn't made. The ChatGPT
    // note below has changed the project and gets one.
    EXPECT_EQ(local.undoButton(), nullptr);
    ASSERT_NE(local.detail(), nullptr);
    EXPECT_EQ(local.detail()->text(), "On this computer · 3s");

    MagicNoteView& chatgpt = f.show(Kind::chatgpt, "Tightened the *middle*.", true, "");
    EXPECT_EQ(chatgpt.title(), "ChatGPT");
    auto* logo = qobject_cast<AppLogo*>(chatgpt.icon());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->kind(), Kind::chatgpt);
    EXPECT_EQ(chatgpt.detail(), nullptr) << "an empty detail leaves only the icon and title";
    ASSERT_NE(chatgpt.undoButton(), nullptr);
    EXPECT_EQ(bodyOf(chatgpt)->toPlainText(), "Tightened the middle.");
    EXPECT_TRUE(bodyOf(chatgpt)->toHtml().contains("font-style:italic;\">middle</span>"));
    EXPECT_TRUE(bodyOf(chatgpt)->textInteractionFlags() & Qt::TextSelectableByMouse);

    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        const int before = f.noteCloses;
        QTest::keyClick(f.view.get(), static_cast<Qt::Key>(key));
        EXPECT_EQ(f.noteCloses, before + 1) << key;
    }
    QTest::mouseClick(chatgpt.doneButton(), Qt::LeftButton);
    // Three from the keys above and one from the button.
    EXPECT_EQ(f.noteCloses, 4);
}

// An agent's closing words of about 4,000 characters, its last sentence the one that says what was
// missing and where the music came from.
QString longReport() {
    QString text;
    // Stops at the first length of 3,900 or more, and the mark is added after that, so it stands
    // at the very end however long the sentences are. The running number makes each sentence
    // different.
    for (int n = 1; text.size() < 3900; ++n)
        text += QStringLiteral("Sentence number %1 says the **beach** shot moved and the *intro* was trimmed. ").arg(n);
    return text + QStringLiteral("THE END MARK.");
}

// The whole of a long note is there: it scrolls to its last sentence by the wheel and by the keys, in
// both themes, and that sentence can be selected.
TEST(MagicNoteTest, ALongNoteScrollsToItsLastSentence) {
    const QString text = longReport();
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        useTheme(theme);
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        SCOPED_TRACE(suffix);
        NoteFixture f;
        MagicNoteView& view = f.show(Kind::claude, text, false, "Opus · High · 3m");
        QTextBrowser* body = bodyOf(view);
        ASSERT_NE(body, nullptr) << "the body scrolls";
        // The stars are the only marks in this text, so taking each of them out gives exactly what
        // a reader should see.
        EXPECT_EQ(body->toPlainText(), QString(text).remove(u'*')) << "the text is whole";
        EXPECT_EQ(body->height(), MagicNoteView::tallestBody);
        EXPECT_LE(view.sizeHint().height(), 560) << "the note stays within a small laptop's screen";

        const QTextCursor mark = body->document()->find(QStringLiteral("THE END MARK."));
        ASSERT_FALSE(mark.isNull());
        QTextCursor inMark(body->document());
        // "THE END M" is 9 characters long, so the cursor stands inside the word MARK. It serves
        // to see whether the end is in view and, later, as the place of a double click that should
        // select that word.
        inMark.setPosition(mark.selectionStart() + 9);  // "THE END M|ARK."
        // cursorRect() is in the viewport's coordinates and moves as the text scrolls, so it is
        // asked anew on each call and not kept.
        const auto markShown = [&] { return body->viewport()->rect().contains(body->cursorRect(inMark)); };
        EXPECT_FALSE(markShown());

        // The wheel over the text moves it on.
        QScrollBar& bar = *body->verticalScrollBar();
        const QPoint middle = body->viewport()->rect().center();
        // An angle of -120 is one notch of an ordinary wheel towards the person, which scrolls
        // down.
        QWheelEvent wheel(middle, body->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(body->viewport(), &wheel);
        EXPECT_GT(bar.value(), 0);

        // The keys reach the text from where the note puts the focus.
        ASSERT_EQ(QApplication::focusWidget(), body);
        // Takes back what the wheel did, so that the movement checked after PageDown is PageDown's
        // own.
        QTest::keyClick(body, Qt::Key_Home);
        EXPECT_EQ(bar.value(), 0);
        QTest::keyClick(body, Qt::Key_PageDown);
        EXPECT_GT(bar.value(), 0);
        QTest::keyClick(body, Qt::Key_End);
        EXPECT_EQ(bar.value(), bar.maximum());
        EXPECT_TRUE(markShown());
        shoot(view, "magic-note-long-end" + suffix);

        QTest::mouseDClick(body->viewport(), Qt::LeftButton, {}, body->cursorRect(inMark).center());
        EXPECT_EQ(body->textCursor().selectedText(), "MARK");
        // Scrolling, moving by keys and selecting have not closed the note; of the keys used here,
        // only the Return at the end does.
        EXPECT_EQ(f.noteCloses, 0);
        QTest::keyClick(body, Qt::Key_Space);
        EXPECT_TRUE(f.editor->isPlaying()) << "Space still plays from the text";
        QTest::keyClick(body, Qt::Key_Return);
        EXPECT_EQ(f.noteCloses, 1);
    }
    useTheme(AppTheme::dark);
}

// Whatever an outside agent ends with can be scrolled to its end, a piece at a time, none of it cut
// off; a short note is as tall as its text.
TEST(MagicNoteTest, EveryNoteScrollsToItsEnd) {
    NoteFixture f;
    for (const HostileNote& note : hostileNotes()) {
        SCOPED_TRACE(note.name);
        {
            // It opens with one piece of its text laid out, the rest following a piece a turn.
            const MagicNoteView opened(MagicAgent::makeNote(Kind::claude, note.text, true, ""), *f.editor, [] {});
            // No turn of the event loop has run since the note was made, so only the first piece
            // can be there. The 2 leaves room for the paragraph mark that characterCount() counts
            // at the end of every document.
            EXPECT_LE(bodyOf(opened)->document()->characterCount(), MagicNoteView::pieceLength + 2)
                << "laid out a piece at a time";
        }
        MagicNoteView& view = f.show(Kind::claude, note.text, true, "");
        QTextBrowser* body = bodyOf(view);
        ASSERT_NE(body, nullptr);
        // A text that reads longer than a piece scrolls (marks nested thousands deep read as one letter).
        if (!view.whole() || body->document()->characterCount() > MagicNoteView::pieceLength) {
            EXPECT_EQ(body->height(), MagicNoteView::tallestBody);
        }
        // End, until the text grows no more; the document is laid out whole each time (as it would be
        // in later turns), so that End lands on the end of what is there.
        for (int before = -1; before != body->document()->characterCount();) {
            // The loop starts from -1 so that it runs at least once, and ends with the first round
            // that adds no characters. Each round reaches the end of what is there, and the turn
            // at its end lets more follow.
            before = body->document()->characterCount();
            body->document()->size();
            QTest::keyClick(body, Qt::Key_End);
            turn();
        }
        const QString shown = body->toPlainText();
        EXPECT_FALSE(shown.endsWith(QChar(0x2026)));
        if (note.name == std::string_view("plain megabyte")) {
            // This text has no line break of its own, so the breaks in what is shown are not the
            // agent's and are taken out before comparing. What remains must be all 1,048,584
            // characters.
            EXPECT_EQ(QString(shown).remove(u'\n'), note.text);
        }
        if (note.name == std::string_view("unclosed everything")) {
            EXPECT_TRUE(shown.endsWith(QStringLiteral("_*[_*["))) << "its pairs of ` as code, the last piece shown too";
        }
    }
    MagicNoteView& shortNote = f.show(Kind::claude, "Cut it.", true, "");
    // The body takes the height of its text up to tallestBody, so one short line leaves it under
    // 40 pixels and with no bar.
    EXPECT_LT(bodyOf(shortNote)->height(), 40);
    EXPECT_FALSE(bodyOf(shortNote)->verticalScrollBar()->isVisible());
}

// The lines the body shows, block after block, laid out whole.
QStringList shownLines(const QTextDocument& document) {
    // Asking for the document's size makes the layout finish. Qt may otherwise have laid out only
    // the first part of a long text, and the later blocks would have no lines to read.
    document.documentLayout()->documentSize();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        // Gives one string for each line as it is wrapped, not for each paragraph. Two documents
        // therefore compare equal only if they also wrap at the same words.
        for (int i = 0; layout && i < layout->lineCount(); ++i)
            lines << block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength());
    }
    return lines;
}

// A long note is whole: Select All and Copy take all of its text; it shows no break that the text
// hasn't (a paragraph longer than a piece shows the lines it would show laid out at once), its links
// and marks whole wherever the pieces meet; one End reaches its end, however long it is.
TEST(MagicNoteTest, ALongNoteIsWholeToCopyToReadAndToItsEnd) {
    const QString sentence = QStringLiteral("Sentence %1 says the **beach** shot moved and the *intro* was trimmed. ");
    // Adds whole sentences until the length is reached, so the text may run a little over it. A
    // perParagraph of 0 gives one single line; 12 puts a line break after every twelfth sentence.
    const auto sentences = [&](qsizetype length, int perParagraph) {
        QString text;
        for (int n = 1; text.size() < length; ++n) text += sentence.arg(n) + (perParagraph && n % perParagraph == 0 ? "\n" : "");
        return text;
    };
    // One line of words with a link whose words stand across the first piece's end.
    QString linked = QStringLiteral("word ").repeated(static_cast<int>(MagicNoteView::pieceLength / 5) - 2);
    // The words before the link end 10 to 14 characters short of a piece's length, depending on
    // what is left over when it is divided by 5. The 18 letters of the label therefore stand
    // across the place where the first piece would be cut.
    linked += QStringLiteral("[see the whole page](https://example.com/page) and ") + QStringLiteral("more words ").repeated(400);
    struct Case {
        const char* what;
        QString text;
        QString reads;  // the text as the note reads it
        bool copyAll;   // Select All and Copy
        bool end;       // End once
        bool ctrlEnd;   // Ctrl+End once
    };
    const QString oneLine100k = sentences(100'049, 0);
    const QString paragraphs100k = sentences(100'049, 12);
    const QString tenK = sentences(10'000, 0);
    QString megabyte;
    for (int n = 0; megabyte.size() < 1'000'000; ++n) megabyte += QStringLiteral("line %1 of the agent's long report\n").arg(n);
    const Case cases[] = {
        {"100k on one line, copied", oneLine100k, QString(oneLine100k).remove(u'*'), true, false, false},
        {"100k in paragraphs, copied", paragraphs100k, QString(paragraphs100k).remove(u'*'), true, false, false},
        {"one line with a link across the cut", linked,
         QString(linked).replace(QStringLiteral("[see the whole page](https://example.com/page)"), QStringLiteral("see the whole page")),
         true, true, false},
        {"10k, End", tenK, QString(tenK).remove(u'*'), false, true, false},
        {"10k, Ctrl+End", tenK, QString(tenK).remove(u'*'), false, false, true},
        {"1 MB in lines, End", megabyte, megabyte, false, true, false},
    };
    NoteFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MagicNoteView& view = f.show(Kind::claude, c.text, false, "");
        QTextBrowser* body = bodyOf(view);
        ASSERT_NE(body, nullptr);
        if (c.copyAll) {
            // Emptied for each case, so that a copy that doesn't happen can't pass on the text of
            // the case before.
            QApplication::clipboard()->clear();
            // Select All comes right after the note opens, while later pieces may still be missing
            // from the document. It has to bring them in first, or the copy would stop where the
            // first piece does.
            QTest::keyClick(body, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(body, Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), c.reads) << "copied whole";
        }
        if (c.end || c.ctrlEnd) {
            QTest::keyClick(body, Qt::Key_End, c.ctrlEnd ? Qt::ControlModifier : Qt::NoModifier);
            // A single key press has to bring in all that is left, even of the megabyte, and then
            // scroll to the real end.
            EXPECT_TRUE(view.whole());
            QScrollBar& bar = *body->verticalScrollBar();
            EXPECT_EQ(bar.value(), bar.maximum());
            QTextCursor last(body->document());
            last.movePosition(QTextCursor::End);
            // One step back from the end, because the megabyte closes with a line break and the
            // very end is an empty line. The step leads to the last line that has words.
            last.movePosition(QTextCursor::PreviousCharacter);
            EXPECT_TRUE(body->viewport()->rect().contains(body->cursorRect(last))) << "its last line is shown";
        }
        // Cases that only copy or only press End come to the same state here, with the text laid
        // out whole, before it is compared from beginning to end.
        view.completeBody();
        // characterCount() includes the paragraph mark that closes the document and is not part of
        // the text, hence one less.
        EXPECT_EQ(view.textBetween(0, body->document()->characterCount() - 1), c.reads);
        // These two characters would stand in the text if a link had been cut between its label
        // and its address and each half read on its own.
        EXPECT_FALSE(body->toPlainText().contains(QStringLiteral("](")));

        // Keeps the megabyte out of the comparison, since laying it out a second time in one go is
        // slow. The texts of about 100,000 characters and the shorter ones are compared.
        if (c.text.size() <= 200'000) {
            // The same text laid out at once, in one document, at the same width.
            QTextDocument once;
            // Font, margin and width must match the note's, or the lines would wrap at other words
            // for reasons that have nothing to do with the pieces.
            once.setDefaultFont(body->document()->defaultFont());
            once.setDocumentMargin(0);
            once.setHtml(MagicNoteView::bodyText(c.text));
            once.setTextWidth(body->document()->textWidth());
            EXPECT_EQ(shownLines(*body->document()), shownLines(once)) << "no break that is not in the text";
        }
        if (c.text == linked) {
            const QTextCursor label = body->document()->find(QStringLiteral("see the whole page"));
            ASSERT_FALSE(label.isNull());
            // charFormat() gives the format of the character before the cursor. The positions
            // therefore run from one past the label's start up to and including its end, which
            // covers each letter once.
            for (int at = label.selectionStart() + 1; at <= label.selectionEnd(); ++at) {
                QTextCursor one(body->document());
                one.setPosition(at);
                EXPECT_EQ(one.charFormat().anchorHref(), "https://example.com/page") << at;
            }
            // The link where the pieces meet, as it shows.
            QTextCursor at(body->document());
            at.setPosition(label.selectionStart());
            body->setTextCursor(at);
            // Scrolls the link into view first, so the picture shows the place where two pieces
            // meet and not the top of the note.
            body->ensureCursorVisible();
            shoot(view, "magic-note-one-long-line");
        }
    }
}

// Characters the note's rich text escapes (& < > ") read as themselves, in its words and in a link's
// address.
TEST(MagicNoteTest, EscapedCharactersReadAsWrittenInWordsAndLinks) {
    NoteFixture f;
    MagicNoteView& view = f.show(Kind::claude, QStringLiteral("a < b & \"c\" > d, [site](https://example.com/a?b=1&c=2)"),
                                 false, "");
    QTextBrowser* body = bodyOf(view);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->toPlainText(), QStringLiteral("a < b & \"c\" > d, site"));
    const QTextCursor label = body->document()->find(QStringLiteral("site"));
    ASSERT_FALSE(label.isNull());
    QTextCursor inside(body->document());
    // One past the start, as the format belongs to the character before the cursor; at the start
    // itself it would be that of the space in front of the link.
    inside.setPosition(label.selectionStart() + 1);
    EXPECT_EQ(inside.charFormat().anchorHref(), QStringLiteral("https://example.com/a?b=1&c=2"));
}

// Pieces end after a line break, else after a space, else at their length outside a surrogate pair.
TEST(MagicNoteTest, PiecesEndAtBreaks) {
    const qsizetype n = MagicNoteView::pieceLength;
    const QString lines = QString(n - 10, u'a') + u'\n' + QString(n, u'b');
    // The break stands at n - 10 and belongs to the piece it ends, so the next piece begins at n -
    // 9. The space in the next case is treated the same way.
    EXPECT_EQ(MagicNoteView::pieceEnd(lines, 0), n - 9);
    const QString words = QString(n - 10, u'a') + u' ' + QString(n, u'b');
    EXPECT_EQ(MagicNoteView::pieceEnd(words, 0), n - 9);
    const QString pair = QString(n - 1, u'a') + QStringLiteral("\U0001F600") + u'b';
    // The emoji takes two code units, at n - 1 and n. Ending at n would put one half in each
    // piece, so the piece ends one earlier and leaves the emoji whole for the next.
    EXPECT_EQ(MagicNoteView::pieceEnd(pair, 0), n - 1);
    EXPECT_EQ(MagicNoteView::pieceEnd(QStringLiteral("short"), 0), 5);
}

TEST(MagicNoteTest, UndoTakesBackExactlyOneStepAfterClosing) {
    NoteFixture f;
    // The condition holds for every clip, so this is the project's first clip, opened for editing.
    // It is the same one that clips[0] reads at the end.
    const auto first = [](Project& p) -> Clip& { return *p.clips.editFirst([](const Clip&) { return true; }); };
    f.editor->commit([&](Project& p) { first(p).duration = 3; });
    // Two commits make two steps to take back. Undoing one gives 3; undoing both would give the
    // length the clip was made with.
    f.editor->commit([&](Project& p) { first(p).duration = 5; });
    MagicNoteView& note = f.show(Kind::claude, "Cut it.", true, "");
    bool closedFirst = false;
    // Connected after the commits, so that only the change made by the undo is seen. The handler
    // notes whether the note had been closed exactly once by then.
    QObject::connect(f.editor.get(), &EditorModel::projectChanged, [&] { closedFirst = f.noteCloses == 1; });
    QTest::mouseClick(note.undoButton(), Qt::LeftButton);
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(f.editor->project().clips[0].duration, 3);
}

TEST(MagicNoteTest, SpacePlaysAndPausesAndShiftSpaceDoesNeither) {
    NoteFixture f;
    f.show(std::nullopt, "Done it.", false, "");
    QTest::keyClick(f.view.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(f.editor->isPlaying());
    // Space with Shift is tried both while paused and while playing. Tried in one state only, a
    // key that did just the starting or just the stopping could slip through.
    QTest::keyClick(f.view.get(), Qt::Key_Space);
    EXPECT_TRUE(f.editor->isPlaying());
    QTest::keyClick(f.view.get(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(f.editor->isPlaying());
    QTest::keyClick(f.view.get(), Qt::Key_Space);
    EXPECT_FALSE(f.editor->isPlaying());
}

TEST(MagicNoteTest, OnlyWebLinksOpenAndThroughTheDesktopOpener) {
    OpenedPages pages;
    NoteFixture f;
    MagicNoteView& note = f.show(Kind::claude, "See [the docs](https://example.com) or [this](file:///etc/passwd).", false, "");
    EXPECT_TRUE(bodyOf(note)->toHtml().contains("href=\"https://example.com\""));
    // The second link has lost its address on the way into the rich text, and only its label is
    // left to read.
    EXPECT_FALSE(bodyOf(note)->toHtml().contains("file:"));
    // The signal is sent by hand to test the note's own check at the moment of opening. The script
    // address couldn't get into the text as a link, yet the note must turn it down here too.
    emit bodyOf(note)->anchorClicked(QUrl(QStringLiteral("https://example.com")));
    emit bodyOf(note)->anchorClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    ASSERT_EQ(pages.urls.size(), 1u);
    EXPECT_EQ(pages.urls[0], QUrl("https://example.com"));
}

TEST(MagicNoteTest, NotesAreDrawn) {
    // Holds what the note reads as marks (bold, code, a link) next to what it must leave as typed
    // (a heading and a list mark), so that one picture shows both.
    const QString text = QStringLiteral(
        "I tightened the **opening** and cut to the beat.\nThe `Beach` shot now lands on bar 3 — see "
        "[the guide](https://example.com/guide).\n# not a heading\n- not a list");
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        useTheme(theme);
        NoteFixture f;
        const std::string suffix = theme == AppTheme::dark ? "-dark" : "-light";
        shoot(f.show(Kind::claude, text, true, "Opus · High · 42s"), "magic-note-claude" + suffix);
        shoot(f.show(std::nullopt, "", false, "On this computer"), "magic-note-local" + suffix);
    }
    useTheme(AppTheme::dark);
}

// --- The window ---------------------------------------------------------------------------------------

TEST(MagicPopoverWindowTest, FollowsAskingAndTheNote) {
    PopoverFixture f(videoProject());
    // Made after the fixture and so destroyed before it, as its window refers to the fixture's
    // session, editor and server.
    PopoverOnToolbar on(f);
    MagicPopoverWindow& window = *on.window;
    QWidget& button = on.button;
    EXPECT_FALSE(window.isVisible());

    // Only the session is told; the window isn't named. It shows itself because it follows the
    // session's asking.
    MagicPopoverWindow::open(*f.session);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.popover(), nullptr);
    EXPECT_EQ(window.width(), MagicPopoverWindow::panelWidth);
    ASSERT_EQ(window.popover()->content(), MagicPopover::Content::getTheApp);
    // With nothing installed the Claude tab shows a card that has no box. The Local form has one,
    // so this is the tab on which the focus can be checked.
    f.session->setTab(Tab::local);
    ASSERT_NE(window.popover()->promptBox(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), window.popover()->promptBox()->field()) << "focus lands in the box";
    EXPECT_EQ(window.geometry().top(), button.mapToGlobal(QPoint(0, button.height())).y());

    // Esc closes it: the session no longer asks.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(f.session->asking());

    // A note set while closed opens the window on it; Done clears it without opening the form.
    f.session->setNote(MagicAgent::makeNote(Kind::claude, "Done it.", false, ""));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.noteView(), nullptr);
    // The window holds either the form or a note, so while the note is up there is no popover.
    EXPECT_EQ(window.popover(), nullptr);
    QTest::mouseClick(window.noteView()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(f.session->note());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(f.session->asking());

    // Any close of the popover (here its own send) leaves the session not asking and without a note.
    MagicPopoverWindow::open(*f.session);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Hidden from outside, without a key or a button of its own. The session still has to be
    // brought back to not asking, or it would go on asking with no window up.
    window.hide();
    EXPECT_FALSE(f.session->asking());
    EXPECT_FALSE(f.session->note());
}

TEST(MagicPopoverWindowTest, EveryOpeningOnTheFormGivesItsPromptTheKeyboard) {
    PopoverFixture f(videoProject());
    PopoverOnToolbar on(f);
    MagicPopoverWindow& window = *on.window;
    f.session->setTab(Tab::local);
    // Clip 1 is the Beach clip. With a clip selected, an empty prompt is filled with "@selected "
    // on opening, which is the change of text that could cost the box its focus.
    f.editor->select({f.editor->project().clips[1].id});
    // Emptied before it closes, the box is filled with "@selected " as it opens again; typing must reach it
    // every time, not only when the text it opens with is the one it closed with.
    for (int opening = 0; opening < 3; ++opening) {
        MagicPopoverWindow::open(*f.session);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        PromptBox* box = window.popover() ? window.popover()->promptBox() : nullptr;
        ASSERT_NE(box, nullptr) << opening;
        EXPECT_EQ(box->text(), "@selected ") << opening;
        // The window's own focus and the application's are two questions: a box can have the first
        // while the keyboard still goes to another window.
        EXPECT_EQ(window.focusWidget(), box->field()) << opening;
        EXPECT_EQ(QApplication::focusWidget(), box->field()) << opening;
        // Leaves the session with an empty prompt, so the next opening has to fill the box again.
        box->setText({});
        QTest::keyClick(&window, Qt::Key_Escape);
        ASSERT_FALSE(window.isVisible());
        // Widgets given to deleteLater() are not deleted by processEvents() in a test that doesn't
        // return to an event loop. Sending these events by hand removes the old form, so the next
        // round can't find it still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(MagicPopoverWindowTest, AClickOnTheMagicButtonOverANoteOpensTheFormAtOnceAndOverTheFormClosesIt) {
    PopoverFixture f(videoProject());
    QWidget toolbar;
    toolbar.resize(600, 60);
    QPushButton button(&toolbar);
    button.setGeometry(300, 20, 80, 26);
    int presses = 0;
    // Does what a press of the real button would do, and counts it, so that a press passed on to
    // the button can be told from one that only closed the window.
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++presses;
        MagicPopoverWindow::open(*f.session);
    });
    toolbar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    MagicPopoverWindow window(*f.editor, *f.session, *f.connect, *f.server, [&] { return &button; }, f.options());
    // While it is up the popup takes every press, also the one on the button under the window.
    const auto pressButton = [&] {
        // The button's centre in the window's own coordinates. The window hangs below the button,
        // so the point lies above its top edge, outside the window, where a popup still gets the
        // press.
        const QPoint at = window.mapFromGlobal(button.mapToGlobal(button.rect().center()));
        QTest::mouseClick(&window, Qt::LeftButton, {}, at);
    };

    f.session->setNote(MagicAgent::makeNote(Kind::claude, "Done it.", false, ""));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.noteView(), nullptr);
    // Over a note the press has to do two things at once: clear the note and get through to the
    // button, whose handler opens the form. One press, and no second one to open it.
    pressButton();
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(f.session->note());
    EXPECT_TRUE(f.session->asking());
    EXPECT_NE(window.popover(), nullptr);

    // The same press now meets the form. If it were passed on as well, the button would open the
    // form again the moment it closed, and it could not be closed from its own button.
    pressButton();
    EXPECT_EQ(presses, 1) << "over the form the click only closes it";
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(f.session->asking());
}

}  // namespace
}  // namespace lumivane
