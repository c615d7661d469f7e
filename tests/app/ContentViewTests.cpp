// The main window's content and toolbar: pane sizes and their drags, the viewer-only layout, the
// library width switch, the agents hop, the import alert, window drops and the toolbar's items.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <optional>

#include <gtest/gtest.h>

#include "app/ContentView.h"
#include "app/ContentViewFixture.h"
#include "app/EmptyViewerPrompt.h"
#include "app/FirstLaunchFill.h"
#include "app/MainToolbar.h"
#include "app/MainWindow.h"
#include "app/PreviewView.h"
#include "app/WindowDrops.h"
#include "assistant/MagicState.h"
#include "editor/EditorTestSupport.h"
#include "editor/SourcePreviewState.h"
#include "settings/PillButton.h"
#include "settings/ShortcutStore.h"
#include "settings/Splitter.h"
#include "support/EventLoop.h"
#include "support/PngBytes.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using testsupport::ContentViewTest;

// Overshooting drags show the limits: 252 - 400 is far below the library's least width, so it
// stops at 190, and 190 + 600 stops at 440. The timeline runs from 170 up to the content's height
// less 240, which stays for the panes above it.
TEST_F(ContentViewTest, ThePanesStartAtTheirSizesAndTheDragsKeepThemWithinTheirLimits) {
    make();
    const int h = content->height();
    EXPECT_EQ(content->library()->width(), 252);
    EXPECT_EQ(content->inspector()->width(), 320);
    EXPECT_EQ(content->timeline()->height(), 360);
    EXPECT_EQ(content->library()->objectName(), "library");
    EXPECT_EQ(content->inspector()->objectName(), "inspector");
    EXPECT_EQ(content->timeline()->objectName(), "timeline");
    // Left to right: library, viewer, inspector; the timeline below them all.
    EXPECT_LT(content->library()->x(), content->viewer()->x());
    // QRect::right() and bottom() name the last pixel inside the rectangle, so a pane that touches
    // the content's edge ends at the width or height minus one.
    EXPECT_LT(content->viewer()->geometry().right(), content->inspector()->x());
    EXPECT_EQ(content->inspector()->geometry().right(), content->width() - 1);
    EXPECT_EQ(content->timeline()->geometry().bottom(), h - 1);

    drag(*content->librarySplitter(), {-400, 0});
    EXPECT_EQ(content->libraryWidth(), 190);
    EXPECT_EQ(content->library()->width(), 190);
    drag(*content->librarySplitter(), {600, 0});
    EXPECT_EQ(content->libraryWidth(), 440);
    // The splitter sits on top of the timeline, so dragging down makes the pane shorter and
    // dragging up makes it taller.
    drag(*content->timelineSplitter(), {0, 900});
    EXPECT_EQ(content->timelineHeight(), 170);
    drag(*content->timelineSplitter(), {0, -900});
    EXPECT_EQ(content->timelineHeight(), h - 240);
    EXPECT_EQ(content->timeline()->height(), h - 240);
}

// The dragged height and the laid-out height are two values. The layout caps what it shows at the
// content's height less 240 and leaves the dragged value alone, which is why the pane gets its
// size back when the window grows again.
TEST_F(ContentViewTest, AShorterWindowLaysTheTimelineOutSmallerAndKeepsTheDraggedHeight) {
    make();
    // The drag position is given in the window's coordinates, so the content's own offset below
    // the toolbar has to be added to it.
    const int top = content->mapTo(window.get(), QPoint(0, 0)).y();
    // A pointer 100 pixels below the content's top asks for a timeline of the content's height
    // less 100, more than is allowed, so the limit of 240 decides.
    content->dragTimeline(top + 100);  // as tall as a drag allows
    const double stored = content->timelineHeight();
    EXPECT_EQ(stored, content->height() - 240);
    window->resize(1480, 800);
    // Lets the resize and the layout it causes go through before the panes are measured.
    QApplication::processEvents();
    // The window lost 140 pixels, so the pane lost them too, while the stored height below still
    // reads as it did before.
    EXPECT_EQ(content->timeline()->height(), content->height() - 240);
    EXPECT_EQ(content->timelineHeight(), stored);
    window->resize(1480, 940);
    QApplication::processEvents();
    EXPECT_EQ(content->timeline()->height(), stored);
}

// The whole text must be one finite number. A fraction such as 300.5 passes; a unit, a leading
// space, inf, nan or a missing value gives nothing. The parser does not apply the pane's limits:
// 100 comes back as 100, and the view brings it into 190 to 440 later. When the switch is given
// twice the first one decides, even if its value is unreadable.
TEST_F(ContentViewTest, TheLibraryWidthSwitchTakesAWholeNumberWithinTheLimits) {
    struct Case {
        QStringList arguments;
        std::optional<double> width;
    };
    const Case cases[] = {
        {{"lumivane", "--library-width", "100"}, 100},
        {{"lumivane", "--library-width", "300"}, 300},
        {{"lumivane", "--library-width", "300.5"}, 300.5},
        {{"lumivane", "--library-width", "wide"}, std::nullopt},
        {{"lumivane", "--library-width", "300px"}, std::nullopt},
        {{"lumivane", "--library-width", " 300"}, std::nullopt},
        {{"lumivane", "--library-width", "inf"}, std::nullopt},
        {{"lumivane", "--library-width", "nan"}, std::nullopt},
        {{"lumivane", "--library-width"}, std::nullopt},
        {{"lumivane", "--library-width", "wide", "--library-width", "300"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ContentView::libraryWidthSwitch(c.arguments), c.width) << c.arguments.join(' ').toStdString();

    // Goes through the whole view this time: 600 parses, and the view then holds it to the upper
    // limit.
    make({"lumivane", "--library-width", "600"});
    EXPECT_EQ(content->libraryWidth(), 440);
}

// With the switch given, its width is where the library returns to, not where the last drag left
// it. 100 is raised to 190, a drag of 120 makes it 310, and after viewer-only it is 190 again. The
// timeline has no such switch here and keeps its height.
TEST_F(ContentViewTest, TheSwitchesWidthReturnsWithTheLibraryAfterViewerOnlyAndATheme) {
    make({"lumivane", "--library-width", "100"});
    EXPECT_EQ(content->libraryWidth(), 190);
    drag(*content->librarySplitter(), {120, 0});
    EXPECT_EQ(content->libraryWidth(), 310);
    const double timeline = content->timelineHeight();

    editor->setViewerOnly(true);
    EXPECT_FALSE(content->library()->isVisible());
    EXPECT_FALSE(content->timeline()->isVisible());
    // In viewer-only the viewer covers the content's whole rectangle, with nothing kept free for
    // the hidden panes.
    EXPECT_EQ(content->viewer()->geometry(), content->rect());
    editor->setViewerOnly(false);
    EXPECT_TRUE(content->library()->isVisible());
    EXPECT_EQ(content->libraryWidth(), 190);
    EXPECT_EQ(content->timelineHeight(), timeline);

    // Moves the width off 190 again; otherwise the check after the theme change would pass without
    // anything having been reset.
    drag(*content->librarySplitter(), {120, 0});
    ThemeStore::shared().setTheme(AppTheme::light);
    // Read with no event processing in between, so the width has to be reset within the setTheme
    // call itself.
    EXPECT_EQ(content->libraryWidth(), 190);
    ThemeStore::shared().setTheme(AppTheme::dark);
}

// The counterpart of the test above: with no switch there is no width to return to, so the dragged
// sizes last. 252 + 60 gives 312, and 360 + 40 gives about 400.
TEST_F(ContentViewTest, WithoutTheSwitchViewerOnlyAndAThemeChangeKeepBothSizes) {
    make();
    drag(*content->librarySplitter(), {60, 0});
    drag(*content->timelineSplitter(), {0, -40});
    const double library = content->libraryWidth(), timeline = content->timelineHeight();
    EXPECT_EQ(library, 312);
    EXPECT_NEAR(timeline, 400, 1);  // the pointer's distance from the bottom
    editor->setViewerOnly(true);
    editor->setViewerOnly(false);
    ThemeStore::shared().setTheme(AppTheme::light);
    ThemeStore::shared().setTheme(AppTheme::dark);
    EXPECT_EQ(content->libraryWidth(), library);
    EXPECT_EQ(content->library()->width(), 312);
    EXPECT_EQ(content->timeline()->height(), timeline);
}

// Setting a stage does three things at once: it ends a running source preview, lets the mouse pass
// through all four panes, and makes both splitters inert. Only the step from no stage to a stage
// ends the preview; going from one stage to another leaves a newer preview running.
TEST_F(ContentViewTest, WhileTheStageIsSetThePanesIgnoreTheMouseAndTheSourcePreviewEnds) {
    make();
    SourcePreviewState& source = editor->sourcePreview();
    source.setCurrent(SourcePreviewState::Current{testsupport::assetAt("/tmp/a.mov"), 1.0, std::nullopt, std::nullopt});
    magic.setStage(QStringLiteral("Thinking"));
    EXPECT_FALSE(source.current());
    // The viewer is cast because a braced list needs a single element type, and viewer() returns a
    // more specific pointer than the other panes do.
    for (QWidget* pane : {content->library(), static_cast<QWidget*>(content->viewer()), content->inspector(), content->timeline()})
        EXPECT_TRUE(pane->testAttribute(Qt::WA_TransparentForMouseEvents)) << pane->objectName().toStdString();
    // The splitters carry a flag of their own, as the panes' mouse attribute does not speak for
    // them.
    EXPECT_TRUE(content->librarySplitter()->inert());
    EXPECT_TRUE(content->timelineSplitter()->inert());
    const double width = content->libraryWidth();
    // drag() addresses the hit area directly, so the width holds here because the splitter itself
    // ignores the mouse.
    drag(*content->librarySplitter(), {50, 0});
    EXPECT_EQ(content->libraryWidth(), width);
    // A stage that stays set, or a new one, ends nothing more; clearing it gives the mouse back.
    source.setCurrent(SourcePreviewState::Current{testsupport::assetAt("/tmp/a.mov"), 2.0, std::nullopt, std::nullopt});
    magic.setStage(QStringLiteral("Editing"));
    EXPECT_TRUE(source.current());
    magic.setStage(std::nullopt);
    EXPECT_FALSE(content->library()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(content->librarySplitter()->inert());
    EXPECT_TRUE(source.current());
}

// A show that builds a new cut starts from its plan's base, an empty timeline: the viewer keeps its
// picture, without the empty-edit advice over it, until the show has ended.
TEST_F(ContentViewTest, TheEmptyEditPromptStaysDownWhileAShowPlays) {
    make();
    PreviewView& viewer = *content->viewer();
    // The project still has its clip at this point. Starting with the prompt hidden makes its
    // later appearance meaningful.
    ASSERT_FALSE(viewer.prompt()->isVisible());
    Project base = editor->project();
    while (!base.clips.empty()) base.clips.erase(0);

    // What a show's start does: it becomes the current show, then publishes its base as the live edit.
    magic.setShowing(true);
    // Showing and stage are both set before the empty base goes live, so the prompt has its reason
    // to stay down by the time the clips disappear.
    magic.setStage(QStringLiteral("Editing"));
    editor->setLiveProject(base, false);
    // Without an edit that is really empty, a hidden prompt would prove nothing about the show.
    ASSERT_TRUE(editor->project().clips.empty());
    EXPECT_FALSE(viewer.prompt()->isVisible());
    EXPECT_FALSE(testsupport::saveScreen(viewer, "viewer-as-a-first-cut-show-starts", 1).empty());

    // A show that ends on an empty edit (stopped on an empty timeline) gives the advice back.
    magic.setStage(std::nullopt);
    magic.setShowing(false);
    EXPECT_TRUE(viewer.prompt()->isVisible());
}

// showAgents works as a request and not as a lasting state: setting it stores the tab in the
// preferences, runs the settings hook once and puts the flag back to false, so the next request is
// a change again.
TEST_F(ContentViewTest, ShowAgentsOpensSettingsOnTheMagicTabOrTheSwitchesAndReadsFalseAfter) {
    make();
    editor->setShowAgents(true);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(prefs->stringValue("settingsTab"), "magic");
    EXPECT_FALSE(editor->showAgents());
    // make() replaces the editor before it builds a new window, and the old content still refers
    // to the old editor. The window has to go first.
    window.reset();

    // The counter belongs to the fixture and would carry over the first call. The preferences
    // carry over as well, so the tab below has to change from magic to shortcuts.
    settingsOpened = 0;
    make({"lumivane", "--settings-tab", "shortcuts"});
    editor->setShowAgents(true);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(prefs->stringValue("settingsTab"), "shortcuts");
    // A switch with no value after it falls back to the magic tab.
    EXPECT_EQ(ContentView::settingsTab({"lumivane", "--settings-tab"}), "magic");
}

// The error is handled from the event loop, so the test waits until it has been cleared and then
// counts the alerts: one alert and no error left means it was shown once. The sizes are asserted
// before indexing, because a failed count must stop the test there.
TEST_F(ContentViewTest, AnImportErrorIsShownOnceInAnImportAlertAndClearedAfter) {
    make();
    editor->setImportError(std::string("“a.xyz” could not be read."));
    ASSERT_TRUE(runUntil([&] { return !editor->importError(); }));
    ASSERT_EQ(dialogs->alerts.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].messageText, "Import");
    EXPECT_EQ(dialogs->alerts[0].informativeText, "“a.xyz” could not be read.");
    ASSERT_EQ(dialogs->alerts[0].buttons.size(), 1u);
    EXPECT_EQ(dialogs->alerts[0].buttons[0].title, "OK");
}

TEST_F(ContentViewTest, FilesDroppedOnTheWindowGoToTheEditorAndHoveringIsPublished) {
    make();
    const auto media = home / "clip.wav";
    auto* data = new QMimeData;
    // One local file among the URLs is enough for the drag to be taken; the web address beside it
    // does not spoil it.
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(media.string())), QUrl("https://example.com/x.mp4")});
    const QPoint at = content->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(content, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(editor->importDropHover());
    QDragLeaveEvent leave;
    QApplication::sendEvent(content, &leave);
    EXPECT_FALSE(editor->importDropHover());

    // The drop reaches openFiles, which brings the program forward after importing.
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    deliver(*content, drop);
    // The drop ends the hover by itself, as no leave event follows a drop.
    EXPECT_FALSE(editor->importDropHover());
    EXPECT_EQ(dialogs->activations, 1);
    // Drag and drop events only point to their data, so it must outlive the drop and is freed here
    // by the test.
    delete data;

    // A drag without local files is not taken.
    QMimeData web;
    web.setUrls({QUrl("https://example.com/x.mp4")});
    QDragEnterEvent webEnter(at, Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    // Starts out as refused, so the check afterwards reads the content's own answer.
    webEnter.setAccepted(false);
    QApplication::sendEvent(content, &webEnter);
    EXPECT_FALSE(webEnter.isAccepted());
    EXPECT_FALSE(editor->importDropHover());
}

// A project of length 10 is saved first and one of length 3 is then loaded over it. The first
// clip's length therefore tells whether the dropped file was really opened: 10 is the file, 3
// would be the project that was there before.
TEST_F(ContentViewTest, ADroppedProjectOpensAfterTheCloseCheck) {
    make();
    const auto saved = home / "other.lumi";
    dialogs->saveAnswer = saved;
    editor->saveAs();
    ASSERT_EQ(editor->fileURL(), saved);
    editor->load(testsupport::projectWithClip(3), std::nullopt, false);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(saved.string()))});
    QDropEvent drop(content->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(*content, drop);
    // Opening finishes from the event loop, not inside the drop, so the test runs the loop until
    // the file's path is the editor's.
    EXPECT_TRUE(runUntil([&] { return editor->fileURL() == saved; }));
    EXPECT_EQ(editor->project().clips[0].duration, 10);
}

// A timeline canvas that records what the window's drop catcher hands it.
struct FakeDropCanvas final : TimelineDropTarget {
    // The widget whose place in the window stands for the canvas; the test creates it and moves
    // it.
    QWidget* widget = nullptr;
    // What a preview reports back. As a copy action it makes the content accept the drag, even one
    // it would refuse elsewhere.
    Qt::DropAction answer = Qt::CopyAction;
    // Running totals over the whole test, never set back, so each later check counts on from the
    // earlier ones.
    int previews = 0, clears = 0, drops = 0;
    // The point of the latest preview or drop, in the canvas's own coordinates and not the
    // content's.
    QPointF lastPoint;
    QWidget* canvasWidget() const override { return widget; }
    Qt::DropAction updateDropPreview(const QMimeData*, QPointF point, bool) override {
        ++previews;
        lastPoint = point;
        return answer;
    }
    bool performDrop(const QMimeData*, QPointF point, bool) override {
        ++drops;
        lastPoint = point;
        return true;
    }
    void clearDropPreview() override { ++clears; }
};

// Sends a drag step to the content at a point of the content.
bool dragTo(QWidget* content, const QMimeData* data, QPoint at, bool entering = false) {
    // An enter event starts a drag; the later steps of the same drag are moves. A new drag in
    // these tests is therefore begun with entering set.
    if (entering) {
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(content, &enter);
        return enter.isAccepted();
    }
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QApplication::sendEvent(content, &move);
    return move.isAccepted();
}

// The window's drop catcher chooses between two receivers by position. Over the canvas or the
// headers left of it the canvas previews the drag and the import hover is off; elsewhere the hover
// is on for files, and the canvas is told to clear its preview when the drag moves away.
TEST_F(ContentViewTest, TheDropCatcherHandsDragsOverTheCanvasAndItsHeadersToTheTimeline) {
    make();
    FakeDropCanvas canvas;
    // A child of the real timeline, so that it shares a window with the content; the last part of
    // the test depends on that difference.
    auto* canvasWidget = new QWidget(content->timeline());
    canvasWidget->setGeometry(400, 40, 500, 200);
    canvasWidget->show();
    canvas.widget = canvasWidget;
    // The catcher gets its canvas through this callback, which lets the test put the fake in place
    // after the content is built.
    content->dropCatcher()->canvas = [&] { return &canvas; };
    // The canvas's left edge, 100 pixels down and so halfway along its height of 200, in the
    // content's coordinates that the drag events use.
    const QPoint canvasLeft = canvasWidget->mapTo(content, QPoint(0, 100));
    const QPoint overLibrary = content->library()->geometry().center();

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString((home / "clip.wav").string()))});
    EXPECT_TRUE(dragTo(content, &files, overLibrary, true));
    EXPECT_TRUE(editor->importDropHover());
    EXPECT_TRUE(dragTo(content, &files, canvasLeft + QPoint(20, 0)));
    EXPECT_FALSE(editor->importDropHover());
    EXPECT_TRUE(content->dropCatcher()->onTimeline());
    EXPECT_EQ(canvas.previews, 1);
    // The drag was sent 20 pixels right of the left edge and 100 down, so the catcher must have
    // translated the point into the canvas's coordinates.
    EXPECT_EQ(canvas.lastPoint, QPointF(20, 100));
    dragTo(content, &files, overLibrary);
    // Moving off the timeline clears the preview once and gives the hover back to the window.
    EXPECT_EQ(canvas.clears, 1);
    EXPECT_TRUE(editor->importDropHover());

    // The 177 pixels left of the canvas are the track headers: over the timeline; 178 are not.
    dragTo(content, &files, canvasLeft - QPoint(177, 0));
    EXPECT_EQ(canvas.previews, 2);
    EXPECT_FALSE(editor->importDropHover());
    dragTo(content, &files, canvasLeft - QPoint(178, 0));
    EXPECT_EQ(canvas.clears, 2);
    EXPECT_TRUE(editor->importDropHover());

    // A drop over the canvas is the canvas's; nothing is opened.
    dragTo(content, &files, canvasLeft + QPoint(5, 0));
    QDropEvent drop(canvasLeft + QPoint(5, 0), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    deliver(*content, drop);
    EXPECT_EQ(canvas.drops, 1);
    EXPECT_TRUE(drop.isAccepted());
    // A finished drop also ends the drag's state; otherwise the next drag would start as if it
    // were still over the timeline.
    EXPECT_FALSE(content->dropCatcher()->onTimeline());
    EXPECT_FALSE(editor->importDropHover());
    EXPECT_EQ(dialogs->activations, 0);

    // A library item's drag (text only) is refused outside the timeline but previewed over it; leaving
    // the window clears the preview.
    QMimeData item;
    item.setText("asset");
    EXPECT_FALSE(dragTo(content, &item, overLibrary, true));
    EXPECT_FALSE(editor->importDropHover());
    // 100 pixels left of the canvas is within the 177 of the headers, so the canvas's answer
    // decides and the text is accepted.
    EXPECT_TRUE(dragTo(content, &item, canvasLeft - QPoint(100, 0)));
    EXPECT_EQ(canvas.previews, 4);
    QDragLeaveEvent leave;
    QApplication::sendEvent(content, &leave);
    // Two clears came from the moves back to the library and one from this leave, so the finished
    // drop adds none.
    EXPECT_EQ(canvas.clears, 3);
    QDropEvent textDrop(overLibrary, Qt::CopyAction, &item, Qt::LeftButton, Qt::NoModifier);
    deliver(*content, textDrop);
    EXPECT_FALSE(textDrop.isAccepted());
    EXPECT_EQ(dialogs->activations, 0);

    // A canvas in another window never gets the drag.
    QWidget otherWindow;
    // The same size, and below the same geometry as the timeline, so the coordinates alone would
    // match. What keeps the drag away from this canvas is that it is in another window.
    otherWindow.resize(content->size());
    canvasWidget->setParent(&otherWindow);
    canvasWidget->setGeometry(content->timeline()->geometry());
    otherWindow.show();
    dragTo(content, &files, content->timeline()->geometry().center(), true);
    EXPECT_EQ(canvas.previews, 4);
    EXPECT_TRUE(editor->importDropHover());
}

// A pick takes the focus only from a text field, where typed keys would otherwise go on as text.
// The button in the second round is the control: it keeps its focus.
TEST_F(ContentViewTest, APickInTheLibraryTakesTheKeyboardFromATextField) {
    make();
    for (bool textField : {true, false}) {
        SCOPED_TRACE(textField);
        QWidget* focused = textField ? static_cast<QWidget*>(new QLineEdit(content->library()))
                                     : static_cast<QWidget*>(new QPushButton(content->library()));
        focused->setFocusPolicy(Qt::StrongFocus);
        focused->show();
        window->activateWindow();
        focused->setFocus();
        // Focus needs an active window and arrives through the event loop, so it has to be waited
        // for before the pick can be tested.
        ASSERT_TRUE(runUntil([&] { return focused->hasFocus(); }));
        const Uuid id = Uuid::random();
        editor->pickMedia(MediaPick::asset(id), {MediaPick::asset(id)});
        EXPECT_EQ(focused->hasFocus(), !textField);
        // Removed before the next round, so that one focus candidate exists at a time.
        delete focused;
    }
}

// The URL is not local, so the image bytes in the drag are what gets imported. The URL still gives
// the name: its last part, Beach.png, names the file, and the asset is called Beach.
TEST_F(ContentViewTest, ImageDataDroppedAloneBecomesAReceivedFile) {
    make();
    QMimeData data;
    data.setUrls({QUrl("https://example.com/photos/Beach.png")});
    data.setData("image/png", testsupport::pngBytes(16, Qt::blue));
    const QPoint at = content->library()->geometry().center();
    EXPECT_TRUE(dragTo(content, &data, at, true));
    EXPECT_TRUE(editor->importDropHover());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    deliver(*content, drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_FALSE(editor->importDropHover());
    EXPECT_EQ(editor->incomingFiles().size(), 1u);
    // The received file is on the incoming list first and becomes an asset later. Both the list
    // and the import count must be empty, or the search below could run too early.
    ASSERT_TRUE(runUntil([&] { return editor->incomingFiles().empty() && editor->importCount() == 0; }, 60000));
    const MediaAsset* beach = editor->project().assets.find([](const MediaAsset& a) { return a.name == "Beach"; });
    ASSERT_TRUE(beach);
    EXPECT_EQ(std::filesystem::path(beach->path).filename(), "Beach.png");
    EXPECT_FALSE(editor->importError());
}

// The button sets the editor's showExport flag and the content answers by opening the sheet.
// Rejecting the sheet must clear the flag, so that the next click is a change again.
TEST_F(ContentViewTest, ShowExportOpensTheExportSheetAndClosingItClearsTheFlag) {
    make();
    toolbar->exportButton()->click();
    EXPECT_TRUE(editor->showExport());
    ASSERT_TRUE(content->exportSheet());
    EXPECT_EQ(content->exportSheet()->windowModality(), Qt::WindowModal);
    content->exportSheet()->reject();
    EXPECT_FALSE(editor->showExport());
}

TEST_F(ContentViewTest, TheToolbarShowsTheNameTheDirtyDotAndTheAssistantOnlyWhenEnabled) {
    make();
    EXPECT_EQ(toolbar->titleText(), "Untitled");
    EXPECT_FALSE(toolbar->showsDirtyDot());
    editor->setIsDirty(true);
    EXPECT_TRUE(toolbar->showsDirtyDot());
    // The test's dialogs give this path as the answer, so it has to be set before saveAs asks for
    // it.
    dialogs->saveAnswer = home / "Trip.lumi";
    editor->saveAs();
    // The title is the file's name without its extension, and saving also takes the dirty dot
    // away.
    EXPECT_EQ(toolbar->titleText(), "Trip");
    EXPECT_FALSE(toolbar->showsDirtyDot());

    EXPECT_EQ(toolbar->trailingItems(), (QList<QWidget*>{toolbar->exportPill(), toolbar->magicButton(), toolbar->exportButton()}));
    prefs->set("magicEnabled", false);
    toolbar->refreshMagicItem();
    // The list of items is current after the refresh, but the button's visibility is settled by
    // the event loop.
    QApplication::processEvents();
    EXPECT_EQ(toolbar->trailingItems(), (QList<QWidget*>{toolbar->exportPill(), toolbar->exportButton()}));
    EXPECT_FALSE(toolbar->magicButton()->isVisible());
    prefs->set("magicEnabled", true);
    toolbar->refreshMagicItem();
    QApplication::processEvents();
    EXPECT_TRUE(toolbar->magicButton()->isVisible());
}

// "Enable Magic" (the preference magicEnabled, which Settings ▸ Magic's switch writes) hides the Magic
// button the moment it goes off and brings it back the moment it goes on, with nothing else asked.
TEST_F(ContentViewTest, TheMagicButtonFollowsEnableMagicAtOnce) {
    make();
    const QList<QWidget*> with{toolbar->exportPill(), toolbar->magicButton(), toolbar->exportButton()};
    const QList<QWidget*> without{toolbar->exportPill(), toolbar->exportButton()};
    // A removed key counts as on, so the button is back when there is no stored value. The first
    // steps go off, on and off again, which makes the removal a visible change.
    struct Step {
        std::optional<bool> enabled;  // none: the key removed
        bool shown;
    } steps[] = {{false, false}, {true, true}, {false, false}, {std::nullopt, true}, {true, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.enabled ? (*step.enabled ? "on" : "off") : "removed");
        if (step.enabled)
            prefs->set("magicEnabled", *step.enabled);
        else
            prefs->remove("magicEnabled");
        // Checked before any events are processed: the item list must follow the preference within
        // the call that writes or removes it. Visibility is checked after the loop has run.
        EXPECT_EQ(toolbar->trailingItems(), step.shown ? with : without);
        QApplication::processEvents();
        EXPECT_EQ(toolbar->magicButton()->isVisible(), step.shown);
    }
    prefs->set("magicEnabled", false);
    QApplication::processEvents();
    EXPECT_FALSE(testsupport::saveScreen(*toolbar, "toolbar-magic-off").empty());
}

// The tooltip is rebuilt when the shortcut changes, with no refresh asked for. An empty list of
// combinations brings back the default, Ctrl+E.
TEST_F(ContentViewTest, TheExportTooltipFollowsTheShortcut) {
    make();
    EXPECT_EQ(toolbar->exportButton()->toolTip(), "Export (Ctrl+E)");
    const KeyCombo combo = *KeyCombo::fromJson({{"key", "x"}, {"command", true}, {"shift", true}, {"option", false}, {"control", false}});
    keys->setCombos(ShortcutAction::export_, {combo});
    EXPECT_EQ(toolbar->exportButton()->toolTip(), "Export (" + combo.displayText() + ")");
    keys->setCombos(ShortcutAction::export_, {});
    EXPECT_EQ(toolbar->exportButton()->toolTip(), "Export (Ctrl+E)");
}

// The button's hooks supply its inputs and receive its clicks. With no stage a click opens the
// assistant; while a stage is set the same click stops the work, so the two counters show which
// way it went.
TEST_F(ContentViewTest, TheAssistantButtonWaitsForMaterialAndStopsLocalWork) {
    Project audioOnly;
    MediaAsset sound = testsupport::assetAt("/tmp/voice.wav");
    // A project with one sound and no clips does not count as material, which leaves the button
    // disabled and dimmed to 0.4.
    sound.kind = MediaKind::audio;
    audioOnly.assets.push_back(sound);
    make({"lumivane"}, audioOnly);
    int stops = 0, opens = 0;
    MagicButton button(MagicButton::Hooks{[&] {
                                              // The inputs are built anew when the button asks,
                                              // from the live state and editor, so a change shows
                                              // after refresh() and not before.
                                              MagicButtonInputs inputs;
                                              inputs.stage = magic.stage();
                                              inputs.hasMaterial = magic_button::hasMaterial(*editor);
                                              return inputs;
                                          },
                                          {}, [&] { ++stops; }, [&] { ++opens; }});
    button.show();
    EXPECT_FALSE(button.capsule()->isEnabled());
    EXPECT_EQ(button.capsule()->toolTip(), "Import some clips first");
    EXPECT_EQ(magic_button::opacity(button.inputs()), 0.4);

    editor->load(testsupport::projectWithClip(4), std::nullopt, false);
    button.refresh();
    EXPECT_TRUE(button.capsule()->isEnabled());
    QTest::mouseClick(button.capsule(), Qt::LeftButton);
    EXPECT_EQ(opens, 1);

    magic.setStage(QStringLiteral("Thinking"));
    button.refresh();
    EXPECT_EQ(button.title(), "Local");
    // The pointer over the capsule changes the title from Local to Stop, naming what a click would
    // do.
    testsupport::enter(*button.capsule());
    EXPECT_EQ(button.title(), "Stop");
    QTest::mouseClick(button.capsule(), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    // Still the one opening from before the stage was set: stopping must not open the assistant as
    // well.
    EXPECT_EQ(opens, 1);
}

// A new status text cross-fades with the old one, which keeps its room until it has faded out.
TEST_F(ContentViewTest, TheAssistantStatusCrossFades) {
    // Captured by reference in the hook below, so assigning to it and calling refresh() is how the
    // test changes the text.
    std::optional<QString> status = QStringLiteral("Reading the clips you picked");
    MagicButton button(MagicButton::Hooks{[&] {
        MagicButtonInputs inputs;
        inputs.status = status;
        inputs.hasMaterial = true;
        return inputs;
    }, {}, {}, {}});
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    EXPECT_EQ(button.statusLine(), "Reading the clips you picked");
    EXPECT_TRUE(button.fadingStatus().isEmpty());  // the first text needs no fade
    const int wide = button.width();

    status = QStringLiteral("Cutting");
    button.refresh();
    EXPECT_EQ(button.statusLine(), "Cutting");
    EXPECT_EQ(button.fadingStatus(), "Reading the clips you picked");
    // Right after the refresh the new text has barely begun to appear.
    EXPECT_LT(button.statusOpacity(), 0.5);
    // The shorter text would fit a narrower button, but the old one is still fading and keeps its
    // room.
    EXPECT_EQ(button.width(), wide);
    ASSERT_TRUE(testsupport::spinUntil([&] { return button.fadingStatus().isEmpty(); }, 60000));
    EXPECT_EQ(button.statusOpacity(), 1.0);
    // The button narrows once the old text is gone, not during the fade.
    EXPECT_LT(button.width(), wide);

    status.reset();
    button.refresh();
    EXPECT_EQ(button.fadingStatus(), "Cutting");
    ASSERT_TRUE(testsupport::spinUntil([&] { return button.fadingStatus().isEmpty(); }, 60000));
    // With no status left after the fade, the button is as wide as its capsule and no wider.
    EXPECT_EQ(button.width(), button.capsule()->width());
}

// The first launch on a 1366 × 768 screen under a window manager that frames the window once it is
// shown (a 24-point title bar and 1-point borders): the frame fits the screen, so the bottom of the
// timeline stays on it.
TEST_F(ContentViewTest, AtTheFirstLaunchTheFramedWindowFitsA1366By768Screen) {
    testsupport::useTheme(AppTheme::dark);
    const QRect screen(0, 0, 1366, 768);
    const QMargins frame(1, 24, 1, 1);
    // The frame is reported as empty until this is set, like a window whose decoration is not
    // known yet.
    bool framed = false;
    make({"lumivane"}, testsupport::projectWithClip(10),
         ScreenSource{[&] { return std::vector<QRect>{screen}; },
                      [&](const QWidget&) { return framed ? frame : QMargins(); }});
    // make() leaves the window at 1480 by 940, larger than this screen. The first fill runs while
    // no frame is reported, so it cannot allow for one.
    ASSERT_TRUE(fillScreenOnFirstLaunch(*window, *prefs, window->screens()));
    framed = true;
    // The frame takes the old corner and pushes the window itself 1 right and 24 down, so it would
    // overhang the screen until it is fitted again.
    window->setGeometry(window->geometry().translated(frame.left(), frame.top()));  // the window manager's frame goes on
    // The second fit happens later from the event loop; measuring before it has ended would catch
    // the overhanging window.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !screenFitPending(*window); }));
    QApplication::processEvents();
    // For the framed window to equal the screen, the window inside must be 1364 by 743, placed at
    // 1, 24.
    const QRect outer = window->geometry().marginsAdded(frame);
    EXPECT_EQ(outer, screen);
    QWidget* timeline = content->timeline();
    // mapTo() gives a place inside the window, and adding the window's own corner turns it into a
    // place on the screen.
    const QRect timelineOnScreen(timeline->mapTo(window.get(), QPoint()) + window->geometry().topLeft(), timeline->size());
    EXPECT_TRUE(screen.contains(timelineOnScreen)) << timelineOnScreen.y() + timelineOnScreen.height();

    // The screen as the person sees it: the window in its frame.
    QImage picture(screen.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 44, 52));
    QPainter painter(&picture);
    painter.fillRect(outer, QColor(90, 90, 96));
    painter.setPen(Qt::white);
    painter.drawText(QRect(outer.left(), outer.top(), outer.width(), frame.top()), Qt::AlignCenter, window->windowTitle());
    painter.drawImage(window->geometry().topLeft(), testsupport::renderScaled(*window, 1));
    // Painting must be finished before the image is saved.
    painter.end();
    EXPECT_FALSE(testsupport::saveScreen(picture, "main-window-first-launch-1366x768").empty());
}

TEST_F(ContentViewTest, PicturesOfTheMainWindowInBothThemes) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        // Set before make(), so the window is built in the theme it is pictured in.
        testsupport::useTheme(theme);
        make({"lumivane"}, Project{});
        editor->setIsDirty(true);
        QApplication::processEvents();
        const std::string name = theme == AppTheme::dark ? "main-window-dark" : "main-window-light";
        EXPECT_FALSE(testsupport::saveScreen(*window, name, 1).empty());
        // The next round's make() replaces the editor, so the window that uses it must be gone by
        // then.
        window.reset();
    }
}

}  // namespace
}  // namespace lumivane
