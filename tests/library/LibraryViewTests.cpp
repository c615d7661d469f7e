#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "../media/FakeFrameGrabber.h"
#include "editor/EditorModel.h"
#include "editor/EditorTestSupport.h"
#include "library/LibraryCanvas.h"
#include "library/LibrarySearchField.h"
#include "library/LibraryTestProject.h"
#include "library/LibraryView.h"
#include "library/MediaTitle.h"
#include "library/Spinner.h"
#include "media/MediaStore.h"
#include "media/ThumbKey.h"
#include "settings/HoverFade.h"
#include "support/SteppedAnimations.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using testsupport::LibraryProject;

class LibraryViewTest : public testsupport::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        testsupport::useTheme(AppTheme::dark);
        editor = makeEditor();
        // More loose clips, so the grid scrolls.
        for (int n = 1; n <= 14; ++n)
            library.add("clip " + std::to_string(n), (library.base / ("clip" + std::to_string(n) + ".mov")).string(),
                        n % 3 == 0 ? MediaKind::audio : MediaKind::video, 3 + n);
        editor->setProject(library.project);
        editor->setIncomingFiles(library.incoming);
        // Being opened, not missing: no veils, except for the clip under the followed folder that is gone.
        for (const MediaAsset& a : editor->project().assets)
            if (a.name != "lost") editor->media().opening.insert(a.id);
    }

    LibraryView& show(int width, int height = 520) {
        view = std::make_unique<LibraryView>(*editor);
        view->resize(width, height);
        view->show();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        settle();
        return *view;
    }
    static void settle() {
        for (int round = 0; round < 4; ++round) QApplication::processEvents();
    }
    LibraryCanvas& canvas() { return view->canvas(); }
    // The centre of an item, in the canvas.
    QPoint at(const MediaPick& pick) {
        const auto rect = canvas().cellRect(pick);
        EXPECT_TRUE(rect) << "not listed";
        return rect ? rect->center().toPoint() : QPoint();
    }
    QPoint atAsset(const std::string& name) { return at(MediaPick::asset(library.ids.at(name))); }
    void click(QPoint point, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&canvas(), button, modifiers, point);
        settle();
    }
    void type(const QString& text) {
        QLineEdit& field = canvas().searchField().edit();
        field.setFocus();
        for (QChar c : text) QTest::keyClick(&field, c.toLatin1());
        settle();
    }
    std::set<std::string> pickedNames() const {
        std::set<std::string> names;
        for (const auto& [name, id] : library.ids)
            if (editor->mediaSelection().count(id)) names.insert(name);
        for (const std::string& folder : editor->folderSelection()) names.insert(folder);
        for (const Uuid& id : editor->incomingSelection()) names.insert(id == library.incoming[0] ? "in0" : "in1");
        return names;
    }
    void screens(const std::string& name) {
        for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
            testsupport::useTheme(theme);
            view->update();
            settle();
            testsupport::saveScreen(*view, name + (theme == AppTheme::dark ? "-dark" : "-light"));
        }
        testsupport::useTheme(AppTheme::dark);
    }

    testsupport::TempFolder disk;
    LibraryProject library{disk.path()};
    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<LibraryView> view;
};

TEST_F(LibraryViewTest, ClicksPickByDisplayOrder) {
    for (const int width : {252, 440}) {
        SCOPED_TRACE(width);
        show(width);
        click(atAsset("beach"));
        EXPECT_EQ(pickedNames(), std::set<std::string>{"beach"});
        EXPECT_TRUE(canvas().hasFocus());
        // Shift: the range in display order from the anchor, folders first and arrivals last.
        click(QPoint(at(MediaPick::incoming(library.incoming[0]))), Qt::ShiftModifier);
        std::set<std::string> range{"beach", "voice", "harbour", "in0"};
        for (int n = 1; n <= 14; ++n) range.insert("clip " + std::to_string(n));
        EXPECT_EQ(pickedNames(), range);
        click(at(MediaPick::folder(library.shoot)), Qt::ShiftModifier);
        EXPECT_EQ(pickedNames(), (std::set<std::string>{library.shoot, "beach"}));
        // Ctrl toggles one item and keeps the rest.
        click(atAsset("voice"), Qt::ControlModifier);
        EXPECT_EQ(pickedNames(), (std::set<std::string>{library.shoot, "beach", "voice"}));
        click(atAsset("beach"), Qt::ControlModifier);
        EXPECT_EQ(pickedNames(), (std::set<std::string>{library.shoot, "voice"}));
        // A plain click picks only the one.
        click(atAsset("harbour"));
        EXPECT_EQ(pickedNames(), std::set<std::string>{"harbour"});
        if (width == 252) screens("library-grid-252");
        else screens("library-grid-440");
    }
}

TEST_F(LibraryViewTest, EmptySpaceClicksClearThePicksAndTheRightOneOpensThePanelMenu) {
    show(440, 900);
    view->setSearch("");
    editor->setMediaFolder(library.shoot);
    settle();
    click(atAsset("interview"));
    const QPoint below(20, canvas().height() - 10);
    ASSERT_LT(canvas().cells().back().rect.bottom(), below.y());
    click(below);
    EXPECT_TRUE(pickedNames().empty());
    EXPECT_FALSE(canvas().openMenu());
    EXPECT_EQ(editor->mediaFolder(), library.shoot);

    click(atAsset("interview"));
    click(below, {}, Qt::RightButton);
    EXPECT_TRUE(pickedNames().empty());
    ASSERT_TRUE(canvas().openMenu());
    EXPECT_EQ(canvas().openMenu()->actions().first()->text(), "Add Text");
    canvas().openMenu()->close();
    settle();

    // A right click on a tile opens its own menu and keeps the picks.
    click(atAsset("interview"));
    click(atAsset("interview"), {}, Qt::RightButton);
    ASSERT_TRUE(canvas().openMenu());
    EXPECT_EQ(canvas().openMenu()->actions().first()->text(), "Add to Timeline");
    EXPECT_EQ(pickedNames(), std::set<std::string>{"interview"});
    canvas().openMenu()->close();
}

TEST_F(LibraryViewTest, DoubleClickOpensAFolderAndBackReturns) {
    show(252);
    type("be");
    editor->setMediaSelection({library.ids["beach"]});
    settle();
    view->setSearch("");
    settle();
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, at(MediaPick::folder(library.shoot)));
    settle();
    EXPECT_EQ(editor->mediaFolder(), library.shoot);
    EXPECT_TRUE(pickedNames().empty());
    EXPECT_EQ(view->search(), "");
    EXPECT_EQ(canvas().searchField().edit().placeholderText(), "Search folder");
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, at(MediaPick::folder(library.broll)));
    settle();
    EXPECT_EQ(editor->mediaFolder(), library.broll);
    screens("library-folder");

    // Back: one level up, then the top level ("Back to Media").
    MediaTitle& title = view->title();
    const QPoint back = title.backRect().center().toPoint() + QPoint(3, 0);
    QTest::mouseClick(&title, Qt::LeftButton, {}, back);
    settle();
    EXPECT_EQ(editor->mediaFolder(), library.shoot);
    EXPECT_EQ(LibraryMenus::backTooltip(view->listing().tree(), library.shoot), "Back to Media");
    QTest::mouseClick(&title, Qt::LeftButton, {}, back);
    settle();
    EXPECT_EQ(editor->mediaFolder(), std::nullopt);
    EXPECT_EQ(canvas().searchField().edit().placeholderText(), "Search");

    // A double-click on a clip adds only that clip at the playhead.
    editor->setMediaSelection({library.ids["beach"], library.ids["voice"]});
    const std::size_t clips = editor->project().clips.size();
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, atAsset("beach"));
    settle();
    ASSERT_EQ(editor->project().clips.size(), clips + 2);  // picture and its sound
    for (const Clip& clip : editor->project().clips) EXPECT_EQ(clip.assetID, library.ids["beach"]);
}

TEST_F(LibraryViewTest, TypingFiltersAndEscapeClears) {
    show(440);
    type("clip 1");
    EXPECT_EQ(view->search(), "clip 1");
    std::vector<std::string> names;
    for (const auto& item : view->listing().assets) names.push_back(item.asset->name);
    EXPECT_EQ(names, (std::vector<std::string>{"clip 1", "clip 10", "clip 11", "clip 12", "clip 13", "clip 14"}));
    EXPECT_TRUE(view->listing().folders.empty());
    EXPECT_TRUE(view->listing().incoming.empty());
    screens("library-search");
    view->setSearch("r");  // assets in folders show where they lie
    settle();
    screens("library-search-places");
    view->setSearch("clip 1");
    settle();

    // Tab goes from the field to the listing.
    QTest::keyClick(&canvas().searchField().edit(), Qt::Key_Tab);
    settle();
    EXPECT_TRUE(canvas().hasFocus());

    type("x");
    EXPECT_TRUE(view->listing().showsNoMatch());
    screens("library-no-match");
    QTest::keyClick(&canvas().searchField().edit(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(view->search(), "");
    EXPECT_FALSE(canvas().searchField().edit().hasFocus());
    EXPECT_EQ(view->listing().order.size(), editor->project().assets.size() - 4 + 2 + 2);
}

TEST_F(LibraryViewTest, ARevealClearsTheSearchAndCentresTheItem) {
    show(252, 400);
    type("clip");
    const Uuid target = library.ids["clip 13"];
    editor->setMediaReveal(MediaReveal{MediaPick::asset(target), Uuid::random()});
    EXPECT_EQ(view->search(), "");
    EXPECT_TRUE(runUntil([&] {
        QScrollBar* bar = view->scrollArea().verticalScrollBar();
        const double middle = canvas().cellRect(MediaPick::asset(target))->center().y() - bar->value();
        const double height = view->scrollArea().viewport()->height();
        return middle > height / 3 && middle < height * 2 / 3;
    }, 60000));
    runFor(350);  // the scroll's ease-out ends
    // A target that is not listed leaves the scroll position alone.
    const int before = view->scrollArea().verticalScrollBar()->value();
    editor->setMediaReveal(MediaReveal{MediaPick::asset(library.ids["air"]), Uuid::random()});
    runFor(350);
    EXPECT_EQ(view->scrollArea().verticalScrollBar()->value(), before);
}

TEST_F(LibraryViewTest, ListLayoutAndTheDropOverlay) {
    show(440);
    view->setLayout(MediaLayout::list);
    settle();
    EXPECT_EQ(prefs->stringValue("mediaLayout"), "list");
    const auto& cells = canvas().cells();
    ASSERT_FALSE(cells.empty());
    EXPECT_NEAR(cells.front().thumb.width(), 103.48, 1e-9);
    EXPECT_EQ(cells.front().rect.left(), cells.back().rect.left());  // one column
    editor->setMediaSelection({library.ids["beach"]});
    editor->setIncomingSelection({library.incoming[1]});
    screens("library-list");

    EXPECT_FALSE(view->showsDropOverlay());
    editor->setImportDropHover(true);
    settle();
    EXPECT_TRUE(view->showsDropOverlay());
    screens("library-overlay");
    // The overlay takes no clicks: the tile under it is still picked.
    click(atAsset("voice"));
    EXPECT_EQ(pickedNames(), std::set<std::string>{"voice"});
    editor->setImportDropHover(false);
    settle();
    EXPECT_FALSE(view->showsDropOverlay());
}

TEST_F(LibraryViewTest, HoveringAVideoScrubsAndLeavingDropsLateFrames) {
    show(252);
    const MediaAsset beach = [&] {
        for (const MediaAsset& a : editor->project().assets)
            if (a.name == "beach") return a;
        return MediaAsset{};
    }();
    const QRectF thumb = [&] {
        for (const auto& cell : canvas().cells())
            if (cell.pick == MediaPick::asset(beach.id)) return cell.thumb;
        return QRectF();
    }();
    QTest::mouseMove(&canvas(), QPoint(int(thumb.center().x()), int(thumb.center().y())));
    settle();
    EXPECT_TRUE(canvas().scrubbing());
    // The store has no file open: no frame comes, the line moves over the symbol; the viewer still
    // previews the time under the pointer.
    EXPECT_TRUE(canvas().scrubImage().isNull());
    ASSERT_TRUE(editor->sourcePreview().current());
    EXPECT_NEAR(editor->sourcePreview().current()->time, beach.endSecond / 2, 0.1);
    testsupport::saveScreen(*view, "library-scrub-dark");

    // At the right edge of a 12 s video the frame is asked at 11.95 s (the store has that one) and the
    // viewer shows about 11.98 s (the pointer lands on whole points).
    QImage frame(16, 9, QImage::Format_RGB32);
    frame.fill(Qt::red);
    editor->media().scrubFrames[*ThumbKey::at(beach.id, 11.95)] = frame;
    QTest::mouseMove(&canvas(), QPoint(int(std::floor(thumb.right())), int(thumb.center().y())));
    settle();
    EXPECT_EQ(canvas().scrubImage(), frame);
    EXPECT_NEAR(editor->sourcePreview().current()->time, 11.98, 12 / thumb.width());  // within a point
    testsupport::leave(canvas());
    settle();
    EXPECT_FALSE(canvas().scrubbing());
    EXPECT_TRUE(canvas().scrubImage().isNull());
    EXPECT_FALSE(editor->sourcePreview().current());
    // Audio does not scrub.
    QTest::mouseMove(&canvas(), atAsset("voice"));
    settle();
    EXPECT_FALSE(canvas().scrubbing());
}

// A tile's picture fills its 16:9 thumbnail with the poster's shape kept, centred and cut at the edges:
// a portrait poster shows its middle band, neither stretched nor boxed.
TEST_F(LibraryViewTest, APortraitPosterFillsTheTileCentredAndCutAtItsEdges) {
    const Uuid beach = library.ids.at("beach");
    QImage portrait(90, 160, QImage::Format_RGB32);
    portrait.fill(Qt::red);
    for (int y = 40; y < 120; ++y)
        for (int x = 0; x < 90; ++x) portrait.setPixel(x, y, y < 80 ? qRgb(0, 200, 0) : qRgb(0, 0, 200));
    editor->media().setPoster(beach, portrait);
    show(252);
    QRectF thumb;
    for (const auto& cell : canvas().cells())
        if (cell.pick == MediaPick::asset(beach)) thumb = cell.thumb;
    ASSERT_FALSE(thumb.isEmpty());
    EXPECT_NEAR(thumb.width() / thumb.height(), 16.0 / 9.0, 0.02);
    const QImage picture = canvas().grab(thumb.toRect()).toImage();
    EXPECT_FALSE(testsupport::saveScreen(picture.scaled(picture.size() * 3), "library-portrait-tile").empty());
    // Scaled to the tile's width the poster is 284 % of its height: the part shown is the middle 35 %,
    // green above the centre and blue below it, with no red (the poster's top and bottom) anywhere.
    const auto colourAt = [&](double fx, double fy) {
        return picture.pixelColor(int(fx * (picture.width() - 1)), int(fy * (picture.height() - 1)));
    };
    for (const double fx : {0.05, 0.5, 0.95}) {
        EXPECT_GT(colourAt(fx, 0.08).green(), 150) << fx;
        EXPECT_GT(colourAt(fx, 0.5 - 0.1).green(), 150) << fx;
        EXPECT_GT(colourAt(fx, 0.5 + 0.1).blue(), 150) << fx;
    }
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            ASSERT_FALSE(c.red() > 150 && c.green() < 100 && c.blue() < 100)
                << "the poster's top or bottom shows at " << x << "," << y;
        }
}

TEST_F(LibraryViewTest, AScrubFrameArrivingAfterThePointerLeftIsNotShown) {
    // beach's file is open, its frames come from a grabber the test answers, and it has no strip: the
    // strip's grabber finds no picture (a grabber that never answered would keep the strip's worker
    // waiting at exit).
    auto grabber = std::make_shared<testsupport::FakeFrameGrabber>();
    editor->media().grabberFactory = testsupport::factoryOf(grabber);
    auto stripGrabber = std::make_shared<testsupport::FakeFrameGrabber>();
    stripGrabber->answerAtOnce = [](int, double) { return std::optional<QImage>(); };
    editor->media().strips->grabberFactory = testsupport::factoryOf(stripGrabber);
    const MediaAsset beach = *editor->project().assets.find([&](const MediaAsset& a) { return a.name == "beach"; });
    editor->media().attachRuntime(testsupport::madeUpRuntime(beach.path), beach);
    show(252);
    grabber->pending.clear();  // the poster's request
    const auto answerAll = [&](QColor colour) {
        ASSERT_FALSE(grabber->pending.empty()) << "nothing was asked";
        while (!grabber->pending.empty()) grabber->answer(testsupport::filled(colour));
        settle();
    };
    QRectF tile;
    for (const auto& cell : canvas().cells())
        if (cell.pick == MediaPick::asset(beach.id)) tile = cell.thumb;
    const int y = int(tile.center().y());

    // While the pointer is on the picture, the frame is shown when it comes.
    QTest::mouseMove(&canvas(), QPoint(int(tile.center().x()), y));
    settle();
    ASSERT_TRUE(canvas().scrubbing());
    EXPECT_TRUE(canvas().scrubImage().isNull());
    answerAll(Qt::red);
    EXPECT_EQ(canvas().scrubImage().pixel(0, 0), QColor(Qt::red).rgb());

    // The frames asked for at the right edge arrive after the pointer left: nothing is shown.
    QTest::mouseMove(&canvas(), QPoint(int(std::floor(tile.right())), y));
    settle();
    testsupport::leave(canvas());
    settle();
    answerAll(Qt::blue);
    EXPECT_FALSE(canvas().scrubbing());
    EXPECT_TRUE(canvas().scrubImage().isNull());
    EXPECT_FALSE(editor->sourcePreview().current());
}

TEST_F(LibraryViewTest, DeleteRemovesThePickedItems) {
    struct Case {
        std::string label;
        std::vector<MediaPick> picks;  // clicked in turn, all but the first with Ctrl
        int key;
        std::set<std::string> removed;  // assets no longer in the project
        bool shootFollowed;
        std::size_t arriving;          // incoming files left
        std::set<std::string> pickedAfter;
    };
    const std::vector<Case> cases = {
        {"two clips", {MediaPick::asset(library.ids["beach"]), MediaPick::asset(library.ids["voice"])}, Qt::Key_Delete,
         {"beach", "voice"}, true, 2, {}},
        {"a followed folder and a photo", {MediaPick::folder(library.shoot), MediaPick::asset(library.ids["harbour"])},
         Qt::Key_Backspace, {"interview", "street", "air", "harbour"}, false, 2, {}},
        // Picked arrivals are cancelled first; the picked clip stays, still picked.
        {"an arriving file and a clip", {MediaPick::incoming(library.incoming[0]), MediaPick::asset(library.ids["beach"])},
         Qt::Key_Delete, {}, true, 1, {"beach"}},
    };
    show(440, 900);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        editor->setProject(library.project);
        editor->setIncomingFiles(library.incoming);
        editor->setMediaSelection({});
        settle();
        click(at(c.picks.front()));
        for (std::size_t i = 1; i < c.picks.size(); ++i) click(at(c.picks[i]), Qt::ControlModifier);
        ASSERT_TRUE(canvas().hasFocus());
        QTest::keyClick(&canvas(), Qt::Key(c.key));
        settle();

        std::set<std::string> removed;
        for (const auto& [name, id] : library.ids)
            if (!editor->project().assets.find([&](const MediaAsset& a) { return a.id == id; })) removed.insert(name);
        EXPECT_EQ(removed, c.removed);
        const bool followed = editor->project().folders &&
                              editor->project().folders->find([&](const MediaFolder& f) { return f.path == library.shoot; });
        EXPECT_EQ(followed, c.shootFollowed);
        EXPECT_EQ(editor->incomingFiles().size(), c.arriving);
        EXPECT_EQ(pickedNames(), c.pickedAfter);
        // The listing shows what is left.
        for (const std::string& name : c.removed) EXPECT_FALSE(view->listing().asset(library.ids[name])) << name;
        EXPECT_EQ(view->listing().order.size(), editor->project().assets.size() - (c.shootFollowed ? 4 : 1) +
                                                    (c.shootFollowed ? 2 : 1) + c.arriving);
    }
}

TEST_F(LibraryViewTest, AnEmptyLibraryShowsOnlyTheFieldAndItsText) {
    editor->setProject(Project());
    editor->setIncomingFiles({});
    show(252);
    EXPECT_TRUE(view->listing().emptyLibrary);
    EXPECT_TRUE(canvas().cells().empty());
    // Empty space reaches the bottom of the panel.
    EXPECT_GE(canvas().height(), view->height() - LibraryView::headerHeight);
    screens("library-empty");
}

// The spinner of a file still arriving turns, in tiles and in rows: a quarter turn later its picture has
// moved on, and a whole turn later it is back where it began.
TEST_F(LibraryViewTest, AnArrivingFilesSpinnerTurns) {
    testsupport::SteppedAnimations animations;
    show(252);
    for (const MediaLayout layout : {MediaLayout::thumbnails, MediaLayout::list}) {
        const std::string name = MediaLayoutPreference::rawValue(layout);
        SCOPED_TRACE(name);
        view->setLayout(layout);
        settle();
        QRectF thumb;
        for (const auto& cell : canvas().cells())
            if (cell.pick == MediaPick::incoming(library.incoming[0])) thumb = cell.thumb;
        ASSERT_FALSE(thumb.isEmpty());
        const auto picture = [&] {
            const QImage image = testsupport::renderScaled(canvas(), 4);
            return image.copy(QRectF(thumb.topLeft() * 4, thumb.size() * 4).toAlignedRect());
        };
        animations.step(0);
        const QImage first = picture();
        animations.step(Spinner::turnMilliseconds / 4);
        const QImage quarter = picture();
        testsupport::saveScreen(first, "library-arriving-" + name + "-at-0");
        testsupport::saveScreen(quarter, "library-arriving-" + name + "-a-quarter-turn-later");
        EXPECT_NE(first, quarter) << "the spinner stood still";
        animations.step(Spinner::turnMilliseconds * 3 / 4);
        EXPECT_EQ(picture(), first) << "a whole turn brings it back";
    }
}

// The back button's whole square lies in the header's title and takes clicks, its left part too.
TEST_F(LibraryViewTest, TheWholeBackSquareTakesClicks) {
    testsupport::SteppedAnimations animations;
    show(252);
    editor->setMediaFolder(library.broll);
    settle();
    MediaTitle& title = view->title();
    const QRect square = QRectF(title.mapTo(view.get(), title.backRect().topLeft()), title.backRect().size()).toRect();
    EXPECT_EQ(square.left(), 16 - 6) << "pulled 6 to the left of the header's inset";
    // Hovered at its left edge, the whole square shows its fill.
    QTest::mouseMove(&title, title.mapFrom(view.get(), QPoint(square.left() + 1, square.center().y())));
    animations.step(HoverFade::durationMilliseconds);
    testsupport::saveScreen(*view, "library-header-in-folder");
    for (const int x : {square.left() + 1, square.center().x(), square.right() - 1}) {
        SCOPED_TRACE(x);
        editor->setMediaFolder(library.broll);
        settle();
        const QPoint at(x, square.center().y());
        QWidget* under = view->childAt(at);
        ASSERT_EQ(under, &title) << "the square is covered or cut off there";
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(view.get(), at));
        settle();
        EXPECT_EQ(editor->mediaFolder(), library.shoot);
    }
}

}  // namespace
}  // namespace lumivane
