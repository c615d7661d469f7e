#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "editor/EditorTestSupport.h"
#include "media/MediaStore.h"
#include "model/ProjectQueries.h"
#include "playback/PlaybackEngine.h"
#include "media/MediaRuntime.h"
#include "media/Waveform.h"
#include "render/BuiltTimeline.h"
#include "settings/Palette.h"
#include "support/Clips.h"
#include "support/MediaFixtures.h"
#include "support/TestScreens.h"
#include "support/ViewTestSupport.h"
#include "timeline/PlayheadView.h"
#include "timeline/TimelineCanvas.h"

namespace lumivane {
namespace {

using testsupport::addClip;
using testsupport::joined;

// An editor and a canvas over ffmpeg-made media (a picture with sound, a voice that comes and goes,
// music, a still), shared by the suite.
struct PictureTest : testsupport::EditorTest {
    static void SetUpTestSuite() { fixtures = new testsupport::MediaFixtures; }
    static void TearDownTestSuite() {
        delete fixtures;
        fixtures = nullptr;
    }
    static inline testsupport::MediaFixtures* fixtures = nullptr;

    std::unique_ptr<EditorModel> editor;
    std::unique_ptr<TimelineCanvas> canvas;

    void SetUp() override {
        EditorTest::SetUp();
        editor = makeEditor({"lumivane", "--selftest"});
        editor->media().warmUpDelay = std::chrono::hours(1);  // no scene tags or filmstrip files here
    }
    void TearDown() override {
        canvas.reset();
        editor.reset();
    }

    static std::string scene() {
        return fixtures->get("scene.mp4", joined(testsupport::videoInput("testsrc2", 320, 180, 25, 6),
                                                 testsupport::sineInput(48000, 6, 440), testsupport::h264Options(),
                                                 testsupport::aacOptions(2), testsupport::Arguments{"-shortest"}))
            .string();
    }
    // A voice that speaks for a second, then is quiet for a second.
    static std::string voice() {
        return fixtures->get("voice.m4a", joined(testsupport::lavfiInput("sine=frequency=300:sample_rate=48000:duration=6"),
                                                 testsupport::Arguments{"-af", "volume='if(lt(mod(t,2),1),1,0)':eval=frame"},
                                                 testsupport::aacOptions(1)))
            .string();
    }
    static std::string music() {
        return fixtures->get("music.m4a", joined(testsupport::sineInput(48000, 7, 523), testsupport::aacOptions(2))).string();
    }
    static std::string still() {
        return fixtures->get("still.png", joined(testsupport::videoInput("testsrc", 320, 180, 1, 1), testsupport::Arguments{"-frames:v", "1"}))
            .string();
    }

    static MediaAsset assetOf(const std::string& path, MediaKind kind, double duration, std::int64_t width = 0,
                              std::int64_t height = 0) {
        MediaAsset a = testsupport::assetAt(path);
        a.kind = kind;
        a.endSecond = duration;
        a.width = width;
        a.height = height;
        a.hasAudio = kind != MediaKind::image;
        return a;
    }

    void makeCanvas(QSize size) {
        canvas = std::make_unique<TimelineCanvas>(*editor);
        canvas->resize(size);
    }

    // Sets the zoom and scroll as they are, without the editor's limits.
    void place(double pps, double scrollX, double scrollY, double rowHeight) {
        editor->view().setPps(pps);
        editor->view().setScrollX(scrollX);
        editor->view().setScrollY(scrollY);
        editor->view().setRowHeight(rowHeight);
    }

    QImage paint(double ratio = 1) {
        QImage image((QSizeF(canvas->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        canvas->drawPass(painter);
        return image;
    }

    // Paints until every file that can open has opened and every picture and waveform asked for is there.
    void paintUntilSettled() {
        MediaStore& media = editor->media();
        runUntil(
            [&] {
                paint();
                return media.opening.empty() && media.pendingThumbs.empty() && media.waveformJobs.empty() &&
                       !media.visualUpdateScheduled;
            },
            60000);
        paint();
    }
};

QColor at(const QImage& image, QPointF point) { return QColor(image.pixel(point.toPoint())); }

void expectNear(const QColor& got, const QColor& want, int tolerance = 1) {
    EXPECT_NEAR(got.red(), want.red(), tolerance) << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_NEAR(got.green(), want.green(), tolerance) << got.name().toStdString() << " vs " << want.name().toStdString();
    EXPECT_NEAR(got.blue(), want.blue(), tolerance) << got.name().toStdString() << " vs " << want.name().toStdString();
}

// Everything the timeline shows at once: titles, a solid, graded and reversed clips at 200 % with fades, a
// dissolve, muted, ducking and locked tracks, markers, an in/out range, caption blocks and a missing file.
// Leaves timeline-canvas-dark.png and timeline-canvas-light.png for a person to look at.
TEST_F(PictureTest, TheWholeTimeline) {
    Project p;
    addTrack(p, TrackKind::video);
    addTrack(p, TrackKind::audio);
    const MediaAsset film = assetOf(scene(), MediaKind::video, 6, 320, 180);
    const MediaAsset speech = assetOf(voice(), MediaKind::audio, 6);
    const MediaAsset score = assetOf(music(), MediaKind::audio, 7);
    const MediaAsset picture = assetOf(still(), MediaKind::image, 0, 320, 180);
    MediaAsset lost = assetOf("/nonexistent/Lost Interview.mov", MediaKind::video, 10, 1920, 1080);
    for (const MediaAsset& a : {film, speech, score, picture, lost}) p.assets.push_back(a);
    const Uuid v1 = p.videoTracks[0].id, v2 = p.videoTracks[1].id, v3 = p.videoTracks[2].id;
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id, a3 = p.audioTracks[2].id;

    Clip& graded = addClip(p, v1, ClipKind::video, 0, 2.5, film.id);
    graded.grade = ColorGrade{"Warm"};
    graded.fadeIn = 0.5;
    Clip& dissolved = addClip(p, v1, ClipKind::video, 2.5, 2.5, film.id);
    dissolved.sourceStart = 1.5;
    dissolved.transitionIn = Transition{TransitionKind::dissolve, 0.6};
    Clip& reversed = addClip(p, v1, ClipKind::video, 5, 2.5, film.id);
    reversed.speed = 2;
    reversed.sourceStart = 0.5;
    reversed.reversed = true;
    reversed.fadeIn = 0.4;
    reversed.fadeOut = 0.6;
    Clip& title = addClip(p, v2, ClipKind::text, 0.4, 2.4);
    title.text.string = "Opening Title";
    Clip& solid = addClip(p, v2, ClipKind::solid, 3.2, 1.6);
    solid.color = RGBA{0.95, 0.55, 0.2, 1};
    addClip(p, v2, ClipKind::video, 6.2, 1.8, lost.id);
    addClip(p, v3, ClipKind::image, 1, 3, picture.id);
    Clip& voiceClip = addClip(p, a1, ClipKind::audio, 0, 6, speech.id);
    voiceClip.gainDB = -3;
    Clip& musicClip = addClip(p, a2, ClipKind::audio, 0, 7, score.id);
    musicClip.fadeOut = 1.2;
    musicClip.fadeOutCurve = FadeCurve::smooth;
    addClip(p, a3, ClipKind::audio, 2, 3, score.id);
    p.videoTracks.edit(2).locked = true;
    p.audioTracks.edit(1).duckUnder = a1;
    p.audioTracks.edit(2).muted = true;
    p.markers = SharedList<Marker>{{Uuid::random(), 1.0, "Intro", MarkerTint::yellow},
                                   {Uuid::random(), 4.2, "Beat", MarkerTint::green},
                                   {Uuid::random(), 6.9, "", MarkerTint::red}};
    p.inPoint = 0.8;
    p.outPoint = 7.2;
    p.captions = CaptionTrack{};
    editor->captionBlockMaker = [](const Project& project, MediaStore&) {
        const Clip& voiceOn = *project.clips.find([](const Clip& c) { return c.kind == ClipKind::audio; });
        CaptionBlock first{voiceOn.id, *voiceOn.assetID, 0.1, 0.9, {{0.1, 0.5, "Welcome", 0.1, {}}, {0.5, 0.9, "aboard", 0.5, {}}}};
        CaptionBlock second{voiceOn.id, *voiceOn.assetID, 2.1, 2.9, {{2.1, 2.4, "We", 2.1, {}}, {2.4, 2.6, "sail", 2.4, {}}, {2.6, 2.7, "at", 2.6, {}}, {2.7, 2.9, "dawn", 2.7, {}}}};
        return std::vector<CaptionBlock>{first, second};
    };
    const Uuid dissolvedID = dissolved.id;
    const Uuid reversedID = reversed.id;
    editor->load(p, std::nullopt, false);
    editor->setSelection({dissolvedID});
    editor->setCaptionSelection({editor->captionBlocks()[1].key()});

    makeCanvas({1000, 360});
    canvas->show();
    runFor(10);
    place(120, -20, 0, 40);
    editor->playhead = 3.4;
    canvas->updatePlayhead();
    canvas->hover = TimelineCanvas::Hover{reversedID, ClipZone::fadeOut};
    paintUntilSettled();
    ASSERT_TRUE(editor->media().opening.empty());
    EXPECT_TRUE(editor->media().isMissing(lost));
    EXPECT_FALSE(editor->media().thumbs.empty());

    const TimelineCoordinates c = canvas->coordinates();
    auto rowMiddle = [&](const Uuid& track) {
        const auto row = canvas->layout.row(track);
        return c.viewY(row->y) + row->height / 2;
    };
    for (const AppTheme theme : {AppTheme::dark, AppTheme::light}) {
        SCOPED_TRACE(rawValue(theme).data());
        testsupport::useTheme(theme);
        editor->setThumbnails(true);
        QImage shown = paint(2);
        {
            // The playhead lies over the canvas as a view of its own.
            QPainter painter(&shown);
            PlayheadView& playhead = canvas->playheadView();
            playhead.render(&painter, playhead.pos(), QRegion(), QWidget::DrawChildren);
        }
        const auto file = testsupport::saveScreen(shown, std::string("timeline-canvas-") + rawValue(theme).data());
        EXPECT_FALSE(file.empty());

        // Rows painted side by side on helper threads give the pixels that one thread paints.
        for (const double ratio : {1.0, 2.0}) {
            const double work = TimelineCanvas::rowsApartWork;
            TimelineCanvas::rowsApartWork = 0;
            const QImage apart = paint(ratio);
            TimelineCanvas::rowsApartWork = std::numeric_limits<double>::infinity();
            const QImage together = paint(ratio);
            TimelineCanvas::rowsApartWork = work;
            EXPECT_TRUE(apart == together) << "at " << ratio;
        }

        // Filmstrips off: a video clip is #3A5A80 (its lower part, clear of label, fades and lines).
        editor->setThumbnails(false);
        const QImage plain = paint();
        const QRectF dissolvedRect = *canvas->clipRect(*lumivane::clip(editor->project(), dissolvedID));
        expectNear(at(plain, {c.xForTime(4.4), dissolvedRect.bottom() - 6}), QColor(0x3A, 0x5A, 0x80));
        // The locked row where it holds no clip: 0.6 of the background and 0.4 of the lane.
        const QColor bg = Palette::bgColor();
        const QColor lane = Palette::laneColor();
        expectNear(at(plain, {c.xForTime(5.5), rowMiddle(v3)}), mixColors(bg, lane, 0.4));
        // An open row outside the out point: the lane under black at 0.32.
        expectNear(at(plain, {c.xForTime(7.8), rowMiddle(v1)}),
                   QColor(std::lround(lane.red() * 0.68), std::lround(lane.green() * 0.68), std::lround(lane.blue() * 0.68)));
        // The muted track's row is dimmed too, the ducking one is not.
        expectNear(at(plain, {c.xForTime(1.5), rowMiddle(a3)}), mixColors(bg, lane, 0.4));
        expectNear(at(plain, {c.xForTime(7.1), rowMiddle(v3)}), mixColors(bg, lane, 0.4));
    }
    testsupport::useTheme(AppTheme::dark);
}

// A fade darkens the part above its curve (black at 0.55) and then draws the curve over it, white at
// 0.85: read along a long, shallow fade, each pixel the line runs through the middle of is white at 0.85
// over what lies under it, never darkened itself; above it the clip is at 45 %, below it untouched.
TEST_F(PictureTest, AFadesLineIsDrawnOverItsShade) {
    const QColor kind(0x66, 0x46, 0x75);  // a text clip with filmstrips off
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in ? "fade in" : "fade out");
        Project p;
        Clip& text = addClip(p, p.videoTracks[0].id, ClipKind::text, 0, 8);
        (in ? text.fadeIn : text.fadeOut) = 4;
        const Uuid id = text.id;
        editor->load(p, std::nullopt, false);
        editor->setThumbnails(false);
        makeCanvas({900, 250});
        place(100, 0, 0, 60);
        const QImage image = paint();
        const QRectF row = *canvas->clipRect(*lumivane::clip(editor->project(), id));
        const QRectF body = row.adjusted(0.5, 2, -0.5, -2);
        const double x0 = in ? body.left() : body.right();
        int checked = 0;
        for (int px = 0; px < image.width(); ++px) {
            const double t = (in ? px + 0.5 - x0 : x0 - px - 0.5) / 400;
            if (t < 0.3 || t > 0.7) continue;
            const double y = body.bottom() - body.height() * t;
            const int k = static_cast<int>(std::floor(y));
            if (std::abs(y - k - 0.5) > 0.1) continue;  // the line runs through this pixel's middle
            ++checked;
            const QColor line = image.pixelColor(px, k);
            for (const auto& [got, under] : {std::pair{line.red(), kind.red()}, std::pair{line.green(), kind.green()},
                                             std::pair{line.blue(), kind.blue()}}) {
                EXPECT_GE(got, std::floor(0.85 * 255 + 0.15 * 0.45 * under) - 4) << px;
                EXPECT_LE(got, std::ceil(0.85 * 255 + 0.15 * under) + 2) << px;
            }
            expectNear(image.pixelColor(px, k - 6), QColor(std::lround(kind.red() * 0.45), std::lround(kind.green() * 0.45),
                                                             std::lround(kind.blue() * 0.45)), 2);
            expectNear(image.pixelColor(px, k + 6), kind, 1);
        }
        EXPECT_GT(checked, 20);
        if (in) {
            EXPECT_FALSE(testsupport::saveScreen(image, "timeline-fade-line").empty());
        }
    }
}

// Marker lines are rounded to whole points and drawn only from x −1 on: −0.6 rounds to −1 and is left out,
// −0.4 rounds to 0 and is drawn there.
TEST_F(PictureTest, MarkerLinesOnTheLeftEdge) {
    Project p;
    p.markers = SharedList<Marker>{{Uuid::random(), 1.0, "M", MarkerTint::red}};
    editor->load(p, std::nullopt, false);
    makeCanvas({300, 200});
    testsupport::useTheme(AppTheme::dark);
    const double y = 150;
    place(100, 100.6, 0, 40);
    QImage image = paint();
    EXPECT_EQ(at(image, {0, y}), at(image, {10, y}));  // nothing at the edge
    place(100, 100.4, 0, 40);
    image = paint();
    const QColor under = at(image, {10, y});
    expectNear(at(image, {0, y}), mixColors(under, QColor(0xF0, 0x50, 0x3C), 0.45), 2);
    EXPECT_EQ(at(image, {1, y}), under);
}

// A clip whose track is gone draws nothing; nothing throws.
TEST_F(PictureTest, AClipOnAMissingTrackDrawsNothing) {
    Project p;
    addClip(p, p.videoTracks[1].id, ClipKind::text, 3, 1);
    editor->load(p, std::nullopt, false);
    makeCanvas({400, 250});
    place(100, 0, 0, 40);
    const QImage before = paint();
    Project orphaned = editor->project();
    addClip(orphaned, Uuid::random(), ClipKind::video, 0.5, 2);
    editor->setProject(orphaned);
    EXPECT_EQ(paint(), before);
    // Without media: "Missing", drawn in the offline colour.
    Project missing = editor->project();
    const Clip& lost = addClip(missing, p.videoTracks[0].id, ClipKind::video, 0.5, 2, Uuid::random());
    const QRectF rect = *canvas->coordinates().clipRect(lost, canvas->layout);
    editor->setProject(missing);
    expectNear(at(paint(), {rect.center().x(), rect.bottom() - 6}), Palette::offlineColor());
}

// A waveform that arrives after the timeline was built makes the ducking track duck (its sound is built
// again) and repaints the canvas.
TEST_F(PictureTest, ALateWaveformMakesTheDuckingTrackDuck) {
    Project p;
    const MediaAsset speech = assetOf(voice(), MediaKind::audio, 6);
    const MediaAsset score = assetOf(music(), MediaKind::audio, 7);
    p.assets.push_back(speech);
    p.assets.push_back(score);
    const Uuid a1 = p.audioTracks[0].id, a2 = p.audioTracks[1].id;
    addClip(p, a1, ClipKind::audio, 0, 6, speech.id);
    addClip(p, a2, ClipKind::audio, 0, 6, score.id);
    p.audioTracks.edit(1).duckUnder = a1;
    // The files are opened by hand so that no waveform is made yet.
    editor->setProject(p);
    for (const MediaAsset& a : {speech, score}) {
        auto opened = openMedia(a.path);
        ASSERT_TRUE(opened);
        editor->media().runtimes[a.id] = opened->runtime;
    }
    makeCanvas({400, 250});
    editor->scheduleRebuild();
    editor->performRebuild();
    ASSERT_TRUE(editor->engine().audioKey());
    const auto before = editor->engine().audioKey()->signature;

    auto ducked = [&] {
        BuiltTimeline::Parameters parameters;
        parameters.video = false;
        parameters.audio = true;
        parameters.live = true;
        const auto built = BuiltTimeline::build(editor->project(), editor->media(), parameters);
        const auto* input = built->audioMix->parameters(built->audioTracks.at(a2));
        return input->volumeAt(0.5) < 0.5;  // the voice speaks in the first second
    };
    EXPECT_FALSE(ducked());

    const int requests = canvas->redrawRequests();
    editor->media().startWaveformJob(speech, editor->media().runtimes[speech.id]);
    ASSERT_TRUE(runUntil([&] { return editor->media().waveforms.count(speech.id) > 0; }, 60000));
    EXPECT_GT(canvas->redrawRequests(), requests);
    ASSERT_TRUE(runUntil([&] { return !editor->rebuildPending(); }, 60000));
    EXPECT_NE(editor->engine().audioKey()->signature, before);
    EXPECT_TRUE(ducked());
}

// A file whose sound starts 0.3 s after its pictures, with a beep at 1.5 s of the file: the clip's
// waveform rises where the beep is heard, at timeline second 1.5 (100 points a second), not 0.3 s earlier.
TEST_F(PictureTest, AWaveformIsDrawnWhereItsSoundIsHeard) {
    const std::string path =
        fixtures->get("late-sound-beep.mp4",
                      joined(testsupport::lavfiInput("color=c=blue:s=64x48:r=30:d=3"), testsupport::Arguments{"-itsoffset", "0.3"},
                             testsupport::lavfiInput("aevalsrc='0.5*sin(2*PI*1000*t)*between(t,1.2,1.299)':s=48000:d=2.7"),
                             testsupport::h264Options(), testsupport::aacOptions(1)))
            .string();
    Project p;
    const MediaAsset film = assetOf(path, MediaKind::video, 3, 64, 48);
    p.assets.push_back(film);
    const Clip& sound = addClip(p, p.audioTracks[0].id, ClipKind::audio, 0, 3, film.id);
    editor->setProject(p);
    auto opened = openMedia(path);
    ASSERT_TRUE(opened);
    MediaStore& media = editor->media();
    media.runtimes[film.id] = opened->runtime;
    auto waveform = computeWaveform(path, *opened->runtime->audioTrack, Waveform::defaultPeaksPerSecond);
    ASSERT_TRUE(waveform);
    media.waveforms[film.id] = std::make_shared<const Waveform>(std::move(*waveform));
    makeCanvas({500, 300});
    place(100, 0, 0, 60);
    const QImage image = paint();

    const QRectF rect = *canvas->coordinates().clipRect(sound, canvas->layout);
    const double y = rect.bottom() - 12;
    const QColor quiet = at(image, {rect.left() + 50, y});
    std::optional<double> rises;
    for (double x = rect.left() + 50; x < rect.left() + 290 && !rises; x += 1)
        if (at(image, {x, y}) != quiet) rises = x - rect.left();
    ASSERT_TRUE(rises) << "the beep is drawn";
    EXPECT_NEAR(*rises, 150, 4) << "at 1.5 s of the timeline";
}

}  // namespace
}  // namespace lumivane
