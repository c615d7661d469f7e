// The library inside the main window: picked items dragged from the library's canvas land on the
// timeline together, and the layout chosen in the settings window switches the open panel at once.
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ContentViewFixture.h"
#include "library/LibraryCanvas.h"
#include "library/LibraryView.h"
#include "settings/ThemeStore.h"
#include "settings/window/GeneralSettings.h"
#include "settings/window/SegmentedChoice.h"
#include "support/TestScreens.h"
#include "timeline/TimelineCanvas.h"
#include "timeline/TimelinePanel.h"

namespace lumivane {
namespace {

class LibraryInWindowTest : public testsupport::ContentViewTest {
protected:
    // Three loose videos without sound, a, b and c in the project's order, over an empty timeline.
    void open() {
        for (const auto& [name, duration] : {std::pair{"a", 2.0}, std::pair{"b", 3.0}, std::pair{"c", 4.0}}) {
            MediaAsset asset;
            asset.id = Uuid::random();
            asset.name = name;
            asset.path = (home / (std::string(name) + ".mov")).string();
            asset.kind = MediaKind::video;
            asset.endSecond = duration;
            asset.fps = 25;
            base.assets.push_back(asset);
            ids.push_back(asset.id);
        }
        testsupport::useTheme(AppTheme::dark);
        make({"lumivane"}, base);
        editor->setSnapping(false);
        panel = qobject_cast<LibraryView*>(content->library());
        ASSERT_TRUE(panel);
        timeline = &qobject_cast<TimelinePanel*>(content->timeline())->canvas();
        // The offscreen platform has no drag of its own: the drag's data goes to the window as the window
        // system would hand it over, entering over V1 at 1 s and dropped there.
        panel->canvas().runDrag = [this](QDrag& drag) {
            const QPoint at = timeline->mapTo(content, QPointF(timeline->xForTime(1), v1Y()).toPoint());
            QDragEnterEvent enter(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(content, &enter);
            QDropEvent drop(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            deliver(*content, drop);
            ++drags;
        };
    }
    double v1Y() const {
        const auto row = timeline->layout.row(editor->project().videoTracks[0].id);
        if (!row) {
            ADD_FAILURE() << "V1 has no lane";
            return 0;
        }
        return timeline->coordinates().viewY(row->y + row->height / 2);
    }
    LibraryCanvas& canvas() { return panel->canvas(); }
    QPoint centreOf(std::size_t asset) {
        const auto rect = canvas().cellRect(MediaPick::asset(ids[asset]));
        EXPECT_TRUE(rect) << "not listed";
        return rect ? rect->center().toPoint() : QPoint();
    }
    // The assets of V1's clips from left to right, each starting where the one before ends.
    std::vector<Uuid> onV1() const {
        std::vector<Clip> clips;
        for (const Clip& clip : editor->project().clips)
            if (clip.trackID == editor->project().videoTracks[0].id) clips.push_back(clip);
        std::sort(clips.begin(), clips.end(), [](const Clip& x, const Clip& y) { return x.start < y.start; });
        std::vector<Uuid> assets;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            if (i > 0) {
                EXPECT_NEAR(clips[i].start, clips[i - 1].start + clips[i - 1].duration, 1e-9);
            }
            assets.push_back(clips[i].assetID.value_or(Uuid()));
        }
        return assets;
    }
    std::vector<Uuid> picked() const {
        std::vector<Uuid> out;
        for (const Uuid& id : ids)
            if (editor->mediaSelection().count(id)) out.push_back(id);
        return out;
    }

    Project base;
    std::vector<Uuid> ids;
    LibraryView* panel = nullptr;
    TimelineCanvas* timeline = nullptr;
    int drags = 0;
};

TEST_F(LibraryInWindowTest, APressOnAPickedItemKeepsThePicksForItsDragAndNarrowsThemWhenReleased) {
    struct Case {
        std::string label;
        std::vector<std::size_t> clicked;  // the first plainly, the others with Ctrl
        std::size_t grabbed;
        std::vector<std::size_t> lands;    // in the project's order, whichever was grabbed or picked first
    };
    const std::vector<Case> cases = {
        {"two picked, the second grabbed", {0, 1}, 1, {0, 1}},
        {"three picked in reverse, the middle grabbed", {2, 1, 0}, 1, {0, 1, 2}},
        {"an unpicked one grabbed while two are picked", {0, 2}, 1, {1}},
    };
    open();
    for (const MediaLayout layout : {MediaLayout::thumbnails, MediaLayout::list}) {
        panel->setLayout(layout);
        ASSERT_GE(canvas().cells().size(), 2u);
        ASSERT_EQ(canvas().cells()[0].rect.top() == canvas().cells()[1].rect.top(), layout == MediaLayout::thumbnails)
            << "tiles side by side, rows one above the other";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(MediaLayoutPreference::rawValue(layout)) + ": " + c.label);
            editor->setProject(base);
            QApplication::processEvents();
            QTest::mouseClick(&canvas(), Qt::LeftButton, {}, centreOf(c.clicked.front()));
            for (std::size_t i = 1; i < c.clicked.size(); ++i)
                QTest::mouseClick(&canvas(), Qt::LeftButton, Qt::ControlModifier, centreOf(c.clicked[i]));
            std::vector<std::size_t> sorted = c.clicked;
            std::sort(sorted.begin(), sorted.end());
            std::vector<Uuid> before;
            for (const std::size_t i : sorted) before.push_back(ids[i]);
            ASSERT_EQ(picked(), before);
            if (layout == MediaLayout::list && c.clicked.size() == 3)
                testsupport::saveScreen(*panel, "library-three-picked-list");

            // Pressed and released in place: a click, which narrows the picks to the item.
            const QPoint grab = centreOf(c.grabbed);
            QTest::mousePress(&canvas(), Qt::LeftButton, {}, grab);
            const bool grabbedPicked = std::count(c.clicked.begin(), c.clicked.end(), c.grabbed) != 0;
            EXPECT_EQ(picked(), grabbedPicked ? before : std::vector<Uuid>{ids[c.grabbed]}) << "after the press";
            QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, grab);
            EXPECT_EQ(picked(), std::vector<Uuid>{ids[c.grabbed]}) << "after the release";

            // The same picks again, and the press turned into a drag onto V1.
            editor->setMediaSelection(UuidSet(before.begin(), before.end()));
            const int dragsBefore = drags;
            QTest::mousePress(&canvas(), Qt::LeftButton, {}, grab);
            QTest::mouseMove(&canvas(), grab + QPoint(4, 20));
            QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, grab + QPoint(4, 20));
            ASSERT_EQ(drags, dragsBefore + 1) << "the move began a drag";
            std::vector<Uuid> lands;
            for (const std::size_t i : c.lands) lands.push_back(ids[i]);
            EXPECT_EQ(onV1(), lands);
            EXPECT_EQ(editor->dragPayload, std::nullopt) << "the drop took the payload";
            if (layout == MediaLayout::list && lands.size() == 3)
                testsupport::saveScreen(*window, "library-three-dragged-onto-v1", 1);
        }
    }
}

TEST_F(LibraryInWindowTest, TheLayoutChosenInTheSettingsWindowSwitchesTheOpenPanel) {
    open();
    ThemeStore themes(*prefs);
    GeneralSettings general(themes, *prefs);
    general.resize(560, 560);
    general.show();
    // Two tiles side by side in the grid; rows one above the other in the list.
    const auto sideBySide = [&] {
        const auto& cells = canvas().cells();
        return cells.size() >= 2 && cells[0].rect.top() == cells[1].rect.top();
    };
    ASSERT_TRUE(sideBySide());
    SegmentedChoice& choice = *general.mediaChoice();
    QTest::mouseClick(&choice, Qt::LeftButton, {}, choice.segmentRect(1).center());
    EXPECT_EQ(prefs->stringValue("mediaLayout"), "list");
    EXPECT_FALSE(sideBySide()) << "the open panel shows the list at once";
    testsupport::saveScreen(*panel, "library-list-from-settings");

    // The other way round: the panel's own menu choice shows in the open settings tab.
    panel->setLayout(MediaLayout::thumbnails);
    EXPECT_TRUE(sideBySide());
    EXPECT_EQ(choice.selection().toStdString(), "thumbnails");
}

}  // namespace
}  // namespace lumivane
