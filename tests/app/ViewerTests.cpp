// The viewer: the surface's heartbeat and its frames, the picture's layout and drag, the transport bar,
// the timecode field and the full-screen viewer's window changes.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/EmptyViewerPrompt.h"
#include "app/PreviewSurface.h"
#include "app/PreviewView.h"
#include "app/SourceFrame.h"
#include "app/TimecodeField.h"
#include "app/TransportBar.h"
#include "app/ViewerFullScreen.h"
#include "editor/EditorTestSupport.h"
#include "editor/SourcePreviewState.h"
#include "media/MediaStore.h"
#include "playback/PlaybackEngine.h"
#include "settings/ChromeButton.h"
#include "settings/Fonts.h"
#include "settings/IconButton.h"
#include "settings/Palette.h"
#include "support/MediaFixtures.h"
#include "support/SteppedAnimations.h"
#include "support/TestScreens.h"
#include "timeline/LevelMeter.h"
#include "support/ViewTestSupport.h"

namespace lumivane {
namespace {

using testsupport::EditorTest;

av::VideoFrame solidFrame(int width, int height, QRgb colour) {
    av::VideoFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerLine = av::VideoFrame::alignedBytesPerLine(width);
    frame.pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(frame.bytesPerLine) * height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(frame.pixels->data() + std::size_t(y) * frame.bytesPerLine);
        std::fill(row, row + width, colour);
    }
    return frame;
}

class ViewerTest : public EditorTest {
protected:
    void TearDown() override {
        view.reset();
        editor.reset();
        ThemeStore::shared().setTimeStyle(TimeStyle::timecode);
        testsupport::useTheme(AppTheme::dark);
    }

    void makeView(Project project = testsupport::projectWithClip(10), QSize size = {1000, 700}) {
        editor = makeEditor();
        editor->load(std::move(project), std::nullopt, false);
        view = std::make_unique<PreviewView>(*editor);
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<PreviewView> view;
};

TEST_F(ViewerTest, TheSurfaceTicksTheEditorOnlyWhileShown) {
    makeView();
    int ticks = 0;
    editor->addTickHandler([&] { ++ticks; });
    ASSERT_TRUE(runUntil([&] { return ticks >= 3; }));
    view->hide();
    EXPECT_FALSE(view->surface()->stepping());
    const int stopped = ticks;
    runFor(80);
    EXPECT_EQ(ticks, stopped);
    view->show();
    EXPECT_TRUE(view->surface()->stepping());
    EXPECT_TRUE(runUntil([&] { return ticks > stopped; }));
}

TEST_F(ViewerTest, AFrameIsDrawnFromItsOwnPixelsAndOnlyWhenItsShapeMatches) {
    makeView();
    PreviewSurface& surface = *view->surface();
    surface.resize(1600, 900);
    const av::VideoFrame frame = solidFrame(1920, 1080, qRgb(200, 30, 30));
    surface.showFrame(frame);
    ASSERT_FALSE(surface.shownImage().isNull());
    // No copy: the image drawn is the frame's own buffer.
    EXPECT_EQ(surface.shownImage().constBits(), frame.pixels->data());
    QImage drawn = testsupport::renderAlone(surface);
    EXPECT_EQ(drawn.pixel(800, 450), qRgb(200, 30, 30));

    // A square frame in a 16:9 surface stays black; so does a frame while the surface's shape is wrong.
    surface.showFrame(solidFrame(1080, 1080, qRgb(200, 30, 30)));
    EXPECT_TRUE(surface.shownImage().isNull());
    EXPECT_EQ(testsupport::renderAlone(surface).pixel(800, 450), qRgb(0, 0, 0));
    surface.showFrame(frame);
    surface.resize(900, 900);
    EXPECT_TRUE(surface.shownImage().isNull());
    surface.resize(1600, 900);
    EXPECT_FALSE(surface.shownImage().isNull());

    // The wrapped frame keeps its pixels alive after the frame itself is gone.
    const QImage kept = wrapFrame(solidFrame(16, 9, qRgb(1, 2, 3)));
    EXPECT_EQ(kept.pixel(3, 3), qRgb(1, 2, 3));
    av::VideoFrame broken = solidFrame(16, 9, 0);
    broken.bytesPerLine = 8;
    EXPECT_TRUE(wrapFrame(broken).isNull());
}

// The timeline is drawn at the size the viewer shows it, never above the engine's own limit: a small
// viewer doesn't pay for decoding and composing full HD. A size is taken once the surface has kept it:
// a run of resizes makes one new size, the last.
TEST_F(ViewerTest, TheTimelineIsDrawnAtTheSizeTheViewerShowsIt) {
    makeView(testsupport::projectWithClip(10), {640, 480});
    PlaybackEngine& engine = editor->engine();
    const auto drawnLongSide = [&] { return std::max(engine.renderSize().first, engine.renderSize().second); };
    const auto shownLongSide = [&] {
        const PreviewSurface& surface = *view->surface();
        return std::ceil(std::max(surface.width(), surface.height()) * surface.devicePixelRatioF());
    };
    // The render size's sides are even: an odd long side is drawn a pixel longer.
    const auto drawnAsShown = [&] { return std::abs(drawnLongSide() - shownLongSide()) <= 1; };
    ASSERT_GT(shownLongSide(), 0);
    ASSERT_TRUE(runUntil(drawnAsShown)) << drawnLongSide() << " for " << shownLongSide();
    EXPECT_TRUE(runUntil([&] {
        return engine.lastFrame() && std::max(engine.lastFrame()->width, engine.lastFrame()->height) == drawnLongSide();
    }));

    std::vector<double> sizes;
    QObject::connect(&engine, &PlaybackEngine::loaded, [&] { sizes.push_back(drawnLongSide()); });
    for (const int width : {700, 760, 820, 900}) view->resize(width, 560);
    const double last = shownLongSide();
    ASSERT_TRUE(runUntil([&] { return drawnAsShown() && !editor->rebuildPending(); }));
    EXPECT_FALSE(sizes.empty());
    for (const double size : sizes) EXPECT_LE(std::abs(size - last), 1);

    view->resize(2600, 1800);
    ASSERT_GT(shownLongSide(), 1920);
    EXPECT_TRUE(runUntil([&] { return drawnLongSide() == 1920; })) << drawnLongSide();
    EXPECT_EQ(engine.longSide(), 1920);
}

// A frame within two pixels of the surface's size is copied pixel for pixel (a one-pixel checkerboard
// stays crisp), and what it leaves uncovered is black; a frame of another size is scaled to fill.
TEST_F(ViewerTest, AFrameOfTheSurfacesSizeIsCopiedAsItIs) {
    makeView();
    PreviewSurface& surface = *view->surface();
    surface.resize(853, 480);
    av::VideoFrame checker = solidFrame(852, 480, qRgb(255, 255, 255));
    for (int y = 0; y < checker.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(checker.pixels->data() + std::size_t(y) * checker.bytesPerLine);
        for (int x = (y % 2); x < checker.width; x += 2) row[x] = qRgb(0, 0, 0);
    }
    surface.showFrame(checker);
    ASSERT_FALSE(surface.shownImage().isNull());
    const QImage drawn = testsupport::renderAlone(surface).convertToFormat(QImage::Format_RGB32);
    int different = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 852; ++x)
            different += drawn.pixel(x, y) != ((x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    EXPECT_EQ(different, 0);
    for (const int y : {0, 240, 479}) EXPECT_EQ(drawn.pixel(852, y), qRgb(0, 0, 0));

    surface.showFrame(solidFrame(1920, 1080, qRgb(200, 30, 30)));
    const QImage scaled = testsupport::renderAlone(surface).convertToFormat(QImage::Format_RGB32);
    for (const QPoint at : {QPoint(0, 0), QPoint(426, 240), QPoint(852, 479)}) EXPECT_EQ(scaled.pixel(at), qRgb(200, 30, 30));
}

TEST_F(ViewerTest, ThePictureIsFittedAndCentredAndTheEmptyPromptShowsWithoutClips) {
    Project empty;
    makeView(empty, {1032, 1016 + TransportBar::barHeight});
    // The area is 1000 × 1000 inside the padding.
    EXPECT_DOUBLE_EQ(view->pictureSize().width(), 1000);
    EXPECT_DOUBLE_EQ(view->pictureSize().height(), 562.5);
    EXPECT_FALSE(view->scrolls());
    const QRect picture = view->picture()->geometry();
    EXPECT_NEAR(picture.center().y(), 16 + 500, 1);
    EXPECT_NEAR(picture.center().x(), 16 + 500, 1);
    EXPECT_TRUE(view->prompt()->isVisible());
    EXPECT_FALSE(view->prompt()->hasMedia());
    EXPECT_EQ(view->prompt()->subtitle(), "or press Ctrl+I to import  \u00B7  MP4, MOV, MKV, WebM, WAV, MP3, JPG, PNG");

    // A source frame hides the prompt.
    editor->sourcePreview().setCurrent(
        SourcePreviewState::Current{testsupport::assetAt("/tmp/beach.mov"), 2.0, std::nullopt, std::nullopt});
    EXPECT_FALSE(view->prompt()->isVisible());
    EXPECT_TRUE(view->sourceFrame()->isVisible());
    EXPECT_EQ(view->sourceFrame()->timeText(), "00:00:02:00");
    editor->sourcePreview().clear();
    EXPECT_TRUE(view->prompt()->isVisible());

    view->setZoom(2.0);
    EXPECT_TRUE(view->scrolls());
}

// The empty viewer's prompt keeps its advice whole at every viewer size: at the default layout the whole
// stack shows; in a low viewer the icon shrinks, and in the smallest (the library dragged wide, the
// timeline up to its limit) it goes, before a line of text is cut. Nothing is drawn in the bands between the dashed frame
// and the stack, where a stack too tall for the prompt runs out of it.
TEST_F(ViewerTest, TheEmptyPromptKeepsItsLinesWholeInTheSmallestViewer) {
    enum class Icon { whole, smaller, none };
    const struct {
        const char* name;
        QSize size;
        bool hasMedia;
        Icon icon;
    } cases[] = {
        {"default", {640, 360}, false, Icon::whole},
        {"wide-and-low", {400, 160}, false, Icon::smaller},
        {"smallest", {262, 146}, false, Icon::none},
        {"smallest-with-media", {262, 146}, true, Icon::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::useTheme(AppTheme::dark);
        EmptyViewerPrompt prompt([] {});
        prompt.resize(c.size);
        prompt.setHasMedia(c.hasMedia);
        const EmptyViewerPrompt::Layout layout = prompt.layout();
        const QRectF inside = QRectF(prompt.rect()).adjusted(4, 4, -4, -4);
        EXPECT_TRUE(inside.contains(layout.title)) << "the title whole inside the frame";
        EXPECT_TRUE(inside.contains(layout.subtitle)) << "the subtitle whole inside the frame";
        EXPECT_GE(layout.subtitle.top(), layout.title.bottom());
        const Icon icon = layout.icon.isEmpty()                   ? Icon::none
                          : layout.icon.size() == QSizeF(96, 70) ? Icon::whole
                                                                  : Icon::smaller;
        EXPECT_EQ(icon, c.icon);
        if (!layout.icon.isEmpty()) {
            EXPECT_TRUE(inside.contains(layout.icon)) << "the icon whole or not at all";
            EXPECT_LE(layout.icon.bottom(), layout.title.top());
        }

        const QImage drawn = testsupport::renderAlone(prompt);
        // Rows 3 to 6 from either edge lie inside the dashed line and outside the stack; columns away
        // from the rounded corners.
        int inked = 0;
        for (int x = 20; x < drawn.width() - 20; ++x)
            for (int d = 3; d < 7; ++d) inked += (qAlpha(drawn.pixel(x, d)) > 0) + (qAlpha(drawn.pixel(x, drawn.height() - 1 - d)) > 0);
        EXPECT_EQ(inked, 0) << "nothing runs out of the prompt at its top or bottom";
        for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
            testsupport::useTheme(theme);
            // As on screen, over the viewer's background, at twice the scale.
            QImage shown(prompt.size() * 2, QImage::Format_ARGB32_Premultiplied);
            shown.fill(Palette::bgColor());
            QPainter painter(&shown);
            painter.scale(2, 2);
            prompt.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            testsupport::saveScreen(shown, std::string("empty-prompt-") + c.name + (theme == AppTheme::dark ? "-dark" : "-light"));
        }
    }
}

TEST_F(ViewerTest, DraggingThePictureMovesTheSelectedClipInOneUndoStep) {
    makeView(testsupport::projectWithClip(10), {1032, 1016 + TransportBar::barHeight});
    const Uuid id = editor->project().clips[0].id;
    editor->setSelection({id});
    ASSERT_FALSE(editor->canUndo());
    view->dragPicture({40, 0});
    view->dragPicture({100, 3});
    view->endPictureDrag();
    const auto& transform = editor->project().clips[0].transform;
    ASSERT_TRUE(transform);
    EXPECT_DOUBLE_EQ(transform->x, std::round(0.1 * 1920) / 1920);
    EXPECT_EQ(transform->y, 0);  // 3 points snap back
    ASSERT_TRUE(editor->canUndo());
    editor->undo();
    EXPECT_FALSE(editor->project().clips[0].transform);
    EXPECT_FALSE(editor->canUndo());

    // Nothing selected: nothing moves and there is no undo step.
    editor->setSelection({});
    view->dragPicture({100, 0});
    view->endPictureDrag();
    EXPECT_FALSE(editor->project().clips[0].transform);
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(ViewerTest, TheTransportStepsBetweenEditsAndNamesItsZoomAndFullScreenState) {
    Project project;
    project.fps = 25;
    const Uuid track = project.videoTracks[0].id;
    project.clips.push_back(testsupport::clipOn(track, 0, 5));
    project.clips.push_back(testsupport::clipOn(track, 5, 3));
    makeView(project);
    TransportBar& bar = *view->transport();
    editor->seek(5);
    bar.previousEdit();
    EXPECT_DOUBLE_EQ(editor->playhead, 0);
    editor->seek(5);
    bar.nextEdit();
    EXPECT_DOUBLE_EQ(editor->playhead, 8);
    bar.nextEdit();  // nothing after the end
    EXPECT_DOUBLE_EQ(editor->playhead, 8);
    EXPECT_EQ(bar.durationText(), "/ 00:00:08:00");

    view->setZoom(2.0);
    EXPECT_EQ(bar.zoomText(), "200%");
    EXPECT_EQ(bar.fullScreenButton()->toolTip(), "Full Screen Viewer (F)");
    editor->setViewerOnly(true);
    EXPECT_EQ(bar.fullScreenButton()->toolTip(), "Exit Full Screen (F or Esc)");
    EXPECT_EQ(bar.fullScreenButton()->symbol(), "arrow.down.right.and.arrow.up.left");
    editor->setViewerOnly(false);

    const bool loop = editor->loop();
    QTest::mouseClick(bar.loopButton(), Qt::LeftButton);
    EXPECT_EQ(editor->loop(), !loop);
    EXPECT_EQ(prefs->boolValue("loopPlayback"), !loop);
    EXPECT_EQ(bar.loopButton()->active(), !loop);
}

// Only the play button's circle is the button: a click in a corner of the square around it does
// nothing and shows no hover; a click inside the circle, near its edge too, plays and pauses.
TEST_F(ViewerTest, ThePlayButtonIsItsCircle) {
    makeView();
    QWidget& play = *view->transport()->playButton();
    ASSERT_EQ(play.size(), QSize(56, 56));
    const auto hovering = [&] { return static_cast<ChromeButton&>(play).hovering(); };
    struct Point {
        const char* where;
        QPoint at;
        bool inside;
    };
    // The circle has a radius of 28 about (28, 28): the middle of pixel (7, 7) lies 29.0 from it, of (8, 8) 27.6.
    const Point points[] = {
        {"top left corner", {1, 1}, false},   {"top right corner", {54, 1}, false},
        {"bottom left corner", {1, 54}, false}, {"bottom right corner", {54, 54}, false},
        {"just outside the edge", {7, 7}, false}, {"just inside the edge", {8, 8}, true},
        {"middle", {28, 28}, true},             {"top of the circle", {28, 1}, true},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.where);
        const bool before = editor->isPlaying();
        QTest::mouseMove(&play, p.at);
        QApplication::processEvents();
        EXPECT_EQ(hovering(), p.inside);
        QTest::mouseClick(&play, Qt::LeftButton, Qt::NoModifier, p.at);
        EXPECT_EQ(editor->isPlaying(), p.inside ? !before : before);
    }
    editor->pause();
}

// The duration beside the time stands on the time's baseline: the digits of both end on the same row.
TEST_F(ViewerTest, TheTimeAndTheDurationShareABaseline) {
    makeView(testsupport::projectWithClip(8), {1000, 640});
    TransportBar& bar = *view->transport();
    ASSERT_FALSE(bar.plan().durationUnderTime);
    ASSERT_FALSE(bar.durationRect().isEmpty());
    TimecodeField& field = *bar.timeField();
    EXPECT_DOUBLE_EQ(bar.durationBaseline(), field.y() + field.baseline());

    // The bar as its viewer draws it, on the viewer's own background.
    const QImage picture = view->grab(QRect(bar.mapTo(view.get(), QPoint()), bar.size()))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    const QRgb ground = picture.pixel(2, 2);
    // The lowest row of a region in which some pixel is at least half as far from the background as the
    // most inked pixel of the region: the bottom of the digits.
    const auto lowestInkedRow = [&](const QRect& region) {
        const auto ink = [&](int x, int y) {
            const QRgb c = picture.pixel(x, y);
            return std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground)) +
                   std::abs(qBlue(c) - qBlue(ground));
        };
        int most = 0;
        for (int y = region.top(); y <= region.bottom(); ++y)
            for (int x = region.left(); x <= region.right(); ++x) most = std::max(most, ink(x, y));
        for (int y = region.bottom(); y >= region.top(); --y)
            for (int x = region.left(); x <= region.right(); ++x)
                if (most > 0 && ink(x, y) * 2 >= most) return y;
        return -1;
    };
    // The digits of the time, and of the duration after its "/ " (a slash may reach below the line).
    const QRect time = field.geometry().adjusted(-TimecodeField::leadingPadding, 0, 0, 0);
    const int slash = QFontMetrics(monospacedFont(11.5)).horizontalAdvance(QStringLiteral("/ "));
    const QRect duration = bar.durationRect().adjusted(slash, -4, 0, 4);
    const int timeBottom = lowestInkedRow(time);
    const int durationBottom = lowestInkedRow(duration);
    ASSERT_GT(timeBottom, 0);
    ASSERT_GT(durationBottom, 0);
    EXPECT_LE(std::abs(timeBottom - durationBottom), 1) << "time digits end at " << timeBottom << ", duration's at "
                                                          << durationBottom;
    testsupport::saveScreenInPlace(bar, "transport-bar-baseline", 2);
}

// The transport bar at the viewer widths the window allows (from the narrowest, the smallest window with
// the widest library, to a full-screen viewer): nothing of the lower layer touches the centre group or
// another part, the duration stays beside the time while there is room, and the time is shown at the
// width of a 1,100-point window.
TEST_F(ViewerTest, TheTransportsPartsNeverRunIntoEachOtherAtAnyWidth) {
    Project project = testsupport::projectWithClip(3725);  // an hour and more: the longest time texts
    project.fps = 25;
    makeView(project, {1000, 640});
    editor->seek(3724.96);
    TransportBar& bar = *view->transport();
    const auto visibleParts = [&] {
        std::vector<std::pair<QString, QRect>> parts;
        for (QWidget* widget : {static_cast<QWidget*>(bar.timeField()), static_cast<QWidget*>(bar.loopButton()),
                                bar.findChild<QWidget*>("outputMeters"), bar.zoomButton(),
                                static_cast<QWidget*>(bar.fullScreenButton())})
            if (widget->isVisible()) parts.emplace_back(widget->objectName(), widget->geometry());
        if (!bar.durationRect().isEmpty()) parts.emplace_back("duration", bar.durationRect());
        return parts;
    };
    const QStringList centre{"previousEdit", "backOneFrame", "playButton", "forwardOneFrame", "nextEdit"};
    // 1080 − 440 − 322: the smallest window with the widest library; 506 and 526: 1,080 and 1,100 points
    // with the library as it starts; 906: 1,480 points.
    for (const int width : {318, 380, 440, 506, 526, 560, 620, 700, 760, 820, 906, 1480}) {
        SCOPED_TRACE(width);
        view->resize(width, 640);
        QApplication::processEvents();
        ASSERT_EQ(bar.width(), width);
        std::vector<std::pair<QString, QRect>> parts = visibleParts();
        QRect centreGroup;
        for (QWidget* child : bar.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (centre.contains(child->objectName())) {
                ASSERT_TRUE(child->isVisible()) << child->objectName().toStdString();
                centreGroup |= child->geometry();
            }
        if (width >= 620) {
            EXPECT_LE(std::abs(centreGroup.center().x() - width / 2), 1) << "centred while the sides leave room";
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_FALSE(parts[i].second.adjusted(-9, 0, 9, 0).intersects(centreGroup))
                << parts[i].first.toStdString() << " runs into the transport controls";
            EXPECT_TRUE(bar.rect().contains(parts[i].second)) << parts[i].first.toStdString();
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].second.intersects(parts[j].second))
                    << parts[i].first.toStdString() << " and " << parts[j].first.toStdString();
        }
        if (width >= 526) {
            EXPECT_TRUE(bar.timeField()->isVisible()) << "a 1,100-point window shows the time";
            EXPECT_FALSE(bar.durationRect().isEmpty());
        }
        if (width >= 820) {
            EXPECT_FALSE(bar.plan().durationUnderTime);
        }
        if (width >= 620) {
            EXPECT_TRUE(bar.plan().meters && bar.plan().zoom && bar.plan().loop && bar.plan().fullScreen);
        }
        if (width == 318 || width == 506 || width == 526 || width == 700 || width == 906)
            testsupport::saveScreen(bar, "transport-bar-" + std::to_string(width), 1);
    }
}

// Which of a transport meter's segments are drawn lit, from the lowest up: those drawn otherwise than in
// `rest`, a picture of the bar while everything was silent.
std::vector<bool> litSegments(TransportBar& bar, const char* name, const QImage& rest) {
    auto* meter = bar.findChild<LevelMeter*>(QString::fromLatin1(name));
    if (!meter) return {};
    const QImage now = bar.grab().toImage();
    std::vector<bool> lit;
    for (int y = meter->height() - 1; y >= 1; y -= 3) {
        const QPoint at = meter->mapTo(&bar, QPoint(meter->width() / 2, y));
        lit.push_back(now.pixel(at) != rest.pixel(at));
    }
    lit.pop_back();  // the clipping mark
    return lit;
}

int litCount(const std::vector<bool>& lit) { return int(std::count(lit.begin(), lit.end(), true)); }

// A stereo tone, loud on the left (−6 dB peaks) and quiet on the right (−26 dB), plays under the clip:
// the transport's two meters light up, the left one higher, and go dark again once playback stops.
TEST_F(ViewerTest, TheTransportsOutputMetersMoveWhileAToneIsPlaying) {
    testsupport::TempFolder media;
    const auto tone = testsupport::makeMediaFile(
        media, "tone.wav",
        {"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.05*sin(2*PI*440*t):s=48000:d=4", "-c:a", "pcm_s16le"});
    ASSERT_FALSE(tone.empty());
    makeView(testsupport::projectWithClip(4), {900, 640});
    TransportBar& bar = *view->transport();
    auto* left = bar.findChild<LevelMeter*>(QStringLiteral("meterLeft"));
    auto* right = bar.findChild<LevelMeter*>(QStringLiteral("meterRight"));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->size(), QSize(4, 24));
    EXPECT_LT(left->mapTo(&bar, QPoint()).x(), right->mapTo(&bar, QPoint()).x());
    EXPECT_GT(left->mapTo(&bar, QPoint()).x(), bar.loopButton()->geometry().right());
    EXPECT_LT(right->mapTo(&bar, QPoint(right->width(), 0)).x(), bar.zoomButton()->geometry().left());
    const QImage rest = bar.grab().toImage();

    std::optional<MediaAsset> sound;
    editor->importURLs({tone}, false, [&](std::vector<MediaAsset> assets) {
        if (!assets.empty()) sound = assets.front();
    });
    ASSERT_TRUE(runUntil([&] { return sound && editor->media().waveforms.count(sound->id); }, 120000));
    editor->commit([&](Project& p) {
        p.clips.push_back(testsupport::clipOn(p.audioTracks[0].id, ClipKind::audio, 0, 4, sound->id));
    });
    ASSERT_TRUE(runUntil([&] { return !editor->rebuildPending(); }));
    EXPECT_EQ(litCount(litSegments(bar, "meterLeft", rest)), 0);

    editor->play();
    ASSERT_TRUE(runUntil([&] { return !editor->engine().isSeeking(); }));
    hostSeconds += 1;
    editor->tick();
    const std::vector<bool> playingLeft = litSegments(bar, "meterLeft", rest);
    const std::vector<bool> playingRight = litSegments(bar, "meterRight", rest);
    ASSERT_EQ(playingLeft.size(), 7u);
    EXPECT_GT(litCount(playingRight), 0);
    EXPECT_GT(litCount(playingLeft), litCount(playingRight));
    EXPECT_TRUE(playingLeft[0] && playingRight[0]);
    EXPECT_FALSE(playingLeft.back());  // −6 dB does not reach the top
    EXPECT_FALSE(testsupport::saveScreenInPlace(bar, "transport-meters-playing").empty());

    // Stopped, the levels fall (4 dB a tick) and the held peaks go after half a second.
    editor->pause();
    for (int tick = 0; tick < 150; ++tick) {
        hostSeconds += 1.0 / 60;
        editor->tick();
    }
    EXPECT_EQ(litCount(litSegments(bar, "meterLeft", rest)), 0);
    EXPECT_EQ(litCount(litSegments(bar, "meterRight", rest)), 0);
}

TEST_F(ViewerTest, TheTimecodeFieldJumpsToTypedTimes) {
    std::vector<double> jumps;
    QWidget host;
    auto* before = new QLineEdit(&host);
    auto* field = new TimecodeField([&](double seconds) { jumps.push_back(seconds); }, &host);
    field->setGeometry(0, 40, 200, 26);
    host.resize(300, 100);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    struct Case {
        TimeStyle style;
        double fps;
        const char* text;
        double seconds;
    };
    const Case cases[] = {
        {TimeStyle::timecode, 30, "90", 3},        {TimeStyle::simple, 30, "90", 90},
        {TimeStyle::timecode, 25, "0:00:10:00", 10}, {TimeStyle::timecode, 25, "10:00", 10},
        {TimeStyle::simple, 25, "10:00", 600},
    };
    for (const Case& c : cases) {
        ThemeStore::shared().setTimeStyle(c.style);
        field->setFps(c.fps);
        before->setFocus();
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->editing());
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), c.text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(field->editing());
        ASSERT_FALSE(jumps.empty()) << c.text;
        EXPECT_DOUBLE_EQ(jumps.back(), c.seconds) << c.text;
        EXPECT_EQ(QApplication::focusWidget(), before) << "the focus goes back";
    }

    // Escape keeps the time; its own focus loss commits nothing.
    jumps.clear();
    field->beginEditing();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), "5:00");
    QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(field->editing());
    EXPECT_TRUE(jumps.empty());

    // Moving the focus elsewhere commits; a text that is no time just closes.
    field->beginEditing();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), "0:00:04:00");
    before->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(field->editing());
    ASSERT_EQ(jumps.size(), 1u);
    field->beginEditing();
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), "soon");
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(jumps.size(), 1u);
}

TEST_F(ViewerTest, TheTimecodeFieldLinesUpWithTheBarEdgeAndFadesItsHover) {
    makeView(testsupport::projectWithClip(10), {900, 640});
    TransportBar& bar = *view->transport();
    TimecodeField& field = *bar.timeField();
    // The bar keeps 16 points at its side; the field's box reaches 7 points past that, so its digits
    // (7 points into the box) and the duration after them start at the bar's padding.
    EXPECT_EQ(field.x(), 16 - 7);
    EXPECT_EQ(field.x() - TimecodeField::leadingPadding, 16);

    testsupport::SteppedAnimations clock;
    EXPECT_DOUBLE_EQ(field.fillAmount(), 0);
    testsupport::enter(field);
    EXPECT_TRUE(field.hovering());
    EXPECT_DOUBLE_EQ(field.fillAmount(), 0) << "the fill fades in, it does not jump";
    clock.step(60);
    const double halfway = field.fillAmount();
    EXPECT_GT(halfway, 0.5) << "eased out: more than half way at half the time";
    EXPECT_LT(halfway, 1);
    clock.step(60);
    EXPECT_DOUBLE_EQ(field.fillAmount(), 1);
    EXPECT_FALSE(testsupport::saveScreenInPlace(bar, "transport-timecode-hovered").empty());

    testsupport::leave(field);
    EXPECT_FALSE(field.hovering());
    clock.step(60);
    EXPECT_GT(field.fillAmount(), 0);
    EXPECT_LT(field.fillAmount(), 0.5);
    clock.step(60);
    EXPECT_DOUBLE_EQ(field.fillAmount(), 0);

    field.beginEditing();
    EXPECT_DOUBLE_EQ(field.fillAmount(), 1) << "an open field is filled whatever the pointer does";
    EXPECT_FALSE(testsupport::saveScreenInPlace(bar, "transport-timecode-editing").empty());
}

TEST_F(ViewerTest, TheFullScreenViewerRestoresTheWindowAndItsCoverLetsClicksThrough) {
    QMainWindow window;
    auto* toolbar = window.addToolBar(QStringLiteral("toolbar"));
    window.menuBar()->addMenu(QStringLiteral("File"));
    window.setCentralWidget(new QWidget);
    window.setGeometry(60, 50, 1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();

    ViewerFullScreen fullScreen;
    fullScreen.enter(window);
    QApplication::processEvents();
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_FALSE(window.menuBar()->isVisible());
    ASSERT_TRUE(fullScreen.cover());
    EXPECT_TRUE(fullScreen.cover()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(fullScreen.cover()->geometry(), window.centralWidget()->rect());
    const QImage cover = testsupport::renderAlone(*fullScreen.cover());
    EXPECT_EQ(qAlpha(cover.pixel(0, 0)), 255);                          // a black corner
    EXPECT_EQ(qAlpha(cover.pixel(cover.width() / 2, 1)), 255);         // the 2-point margin
    EXPECT_EQ(qAlpha(cover.pixel(cover.width() / 2, cover.height() / 2)), 0);  // the picture shows through

    fullScreen.exit(window);
    QApplication::processEvents();
    EXPECT_FALSE(window.windowState() & Qt::WindowFullScreen);
    EXPECT_EQ(window.geometry(), before);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(window.menuBar()->isVisible());
    EXPECT_FALSE(fullScreen.cover()->isVisible());
    EXPECT_FALSE(fullScreen.holdsState());

    // Already full screen by the window manager: only the toolbar goes and comes back.
    window.showFullScreen();
    fullScreen.enter(window);
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_TRUE(window.menuBar()->isVisible());
    fullScreen.exit(window);
    EXPECT_TRUE(toolbar->isVisible());
    EXPECT_TRUE(window.windowState() & Qt::WindowFullScreen);
}

TEST_F(ViewerTest, PicturesOfTheViewerInBothThemesAndFullScreen) {
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        testsupport::useTheme(theme);
        makeView(testsupport::projectWithClip(10), {900, 640});
        editor->sourcePreview().setCurrent(
            SourcePreviewState::Current{testsupport::assetAt("/tmp/beach.mov"), 2.5, std::nullopt, std::nullopt});
        QApplication::processEvents();
        // A frame as the engine hands one out (without media its own steps would clear it again).
        view->surface()->showFrame(solidFrame(1920, 1080, qRgb(58, 90, 128)));
        EXPECT_FALSE(testsupport::saveScreen(*view, theme == AppTheme::dark ? "viewer-dark" : "viewer-light").empty());
        view.reset();
        makeView(Project{}, {900, 640});
        EXPECT_FALSE(testsupport::saveScreen(*view, theme == AppTheme::dark ? "viewer-empty-dark" : "viewer-empty-light").empty());
        view.reset();
    }
    testsupport::useTheme(AppTheme::dark);
    makeView(testsupport::projectWithClip(10), {900, 640});
    editor->setViewerOnly(true);
    QApplication::processEvents();
    view->surface()->showFrame(solidFrame(1920, 1080, qRgb(58, 90, 128)));
    EXPECT_FALSE(testsupport::saveScreen(*view, "viewer-full-screen").empty());
}

}  // namespace
}  // namespace lumivane
