#include <QImage>
#include <QPainter>

#include <random>

#include <gtest/gtest.h>

#include "model/Enums.h"
#include "model/GradeCube.h"
#include "support/Clips.h"
#include "timeline/ClipLabel.h"
#include "timeline/ClipRaster.h"
#include "timeline/FilmstripPlan.h"
#include "timeline/GradedThumbnails.h"
#include "timeline/RulerTicks.h"
#include "timeline/TilePictures.h"
#include "timeline/WaveformProfile.h"

namespace lumivane {
namespace {

TEST(RulerTicksTest, SpacingFollowsTheZoom) {
    struct Case {
        double fps, pps, interval;
        int divisions;
    };
    const std::vector<Case> cases{
        {24, 2400, 1.0 / 24, 1},   // every frame, 100 points apart
        {30, 600, 5.0 / 30, 5},    // every 5 frames, a minor tick per frame
        {10, 200, 1, 5},           // 5 frames would be half a second: never; 10 frames instead
        {30, 100, 1, 4},
        {30, 1, 120, 4},
        {30, 0.001, 36000, 5},     // nothing reaches 86 points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pps);
        const RulerTicks ticks = RulerTicks::at(c.pps, c.fps);
        EXPECT_NEAR(ticks.interval, c.interval, 1e-12);
        EXPECT_EQ(ticks.divisions, c.divisions);
    }
}

TEST(RulerTicksTest, Labels) {
    const RulerTicks frames = RulerTicks::at(2400, 24);
    EXPECT_EQ(frames.label(1 + 5.0 / 24, 24, TimeStyle::timecode), "0:01:05");
    EXPECT_EQ(frames.label(3600 + 23.0 / 24, 24, TimeStyle::timecode), "1:00:00:23");
    EXPECT_EQ(frames.label(1.25, 24, TimeStyle::simple), "0:01.25");
    const RulerTicks seconds = RulerTicks::at(100, 30);
    EXPECT_EQ(seconds.label(75, 30, TimeStyle::timecode), "1:15");
    EXPECT_EQ(seconds.label(3725, 30, TimeStyle::simple), "1:02:05");
}

TEST(ClipLabelTest, NamesAndSuffixes) {
    Project p;
    MediaAsset media;
    media.id = Uuid::random();
    media.name = "Interview";
    p.assets.push_back(media);
    Clip clip = testsupport::clipOn(p.videoTracks[0].id, ClipKind::video, 0, 2, media.id);
    EXPECT_EQ(ClipLabel::name(p, clip, false, std::nullopt), "Interview");
    clip.assetID = Uuid::random();
    EXPECT_EQ(ClipLabel::name(p, clip, false, std::nullopt), "Missing");
    clip.assetID.reset();
    EXPECT_EQ(ClipLabel::name(p, clip, false, std::nullopt), "Missing");
    EXPECT_EQ(ClipLabel::name(p, clip, true, "beach.mov"), "beach.mov");  // a file being dragged in
    EXPECT_EQ(ClipLabel::name(p, clip, true, std::nullopt), "");
    clip.kind = ClipKind::solid;
    EXPECT_EQ(ClipLabel::name(p, clip, true, "x"), "Solid");
    clip.kind = ClipKind::text;
    EXPECT_EQ(ClipLabel::name(p, clip, false, std::nullopt), "Text");
    clip.text.string = "Two\nlines";
    EXPECT_EQ(ClipLabel::name(p, clip, false, std::nullopt), "Two lines");

    struct Case {
        const char* name;
        ClipKind kind;
        double speed, gain;
        bool freeze, reversed;
        std::string suffixes;
    };
    const std::vector<Case> cases{
        {"speed 1.0005", ClipKind::video, 1.0005, 0, false, false, ""},
        {"speed 1.002", ClipKind::video, 1.002, 0, false, false, "   100%"},
        {"speed 1.5", ClipKind::video, 1.5, 0, false, false, "   150%"},
        {"freeze shows no speed", ClipKind::video, 2, 0, true, false, "   Freeze"},
        {"reversed at 200%", ClipKind::video, 2, 0, false, true, "   200%   Reversed"},
        {"-0.04 dB", ClipKind::audio, 1, -0.04, false, false, ""},
        {"-60 dB", ClipKind::audio, 1, -60, false, false, "   \u2212\u221e dB"},
        {"+3 dB", ClipKind::audio, 1, 3, false, false, "   +3.0 dB"},
        {"video gain not shown", ClipKind::video, 1, -6, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clip x;
        x.kind = c.kind;
        x.speed = c.speed;
        x.gainDB = c.gain;
        if (c.freeze) x.freeze = true;
        if (c.reversed) x.reversed = true;
        EXPECT_EQ(ClipLabel::suffixes(x), c.suffixes);
    }
    EXPECT_EQ(ClipLabel::lookName(ColorGrade{}), "Graded");
    EXPECT_EQ(ClipLabel::lookName(ColorGrade{"Warm"}), "Warm");
    EXPECT_EQ(ClipLabel::lookName(ColorGrade{"/looks/Teal Night.cube"}), "Teal Night");
}

WaveformProfile::Input flatWaveform(const std::vector<float>& levels, bool halved, double amplitude) {
    WaveformProfile::Input in;
    in.levels = levels;
    in.halved = halved;
    in.rate = 200;
    in.origin = 0;
    in.spp = 0.01;  // two levels a column
    in.visibleLeft = 10;
    in.visibleRight = 60;
    in.amplitude = amplitude;
    in.height = 50;
    return in;
}

TEST(WaveformProfileTest, HeightsGainAndPeaks) {
    const std::vector<float> levels(2000, 0.25f);
    // Columns 8 ... 62 (two either side of the visible span), averaged five at a time.
    auto points = WaveformProfile::points(flatWaveform(levels, false, 1));
    ASSERT_EQ(points.size(), 51u);
    EXPECT_DOUBLE_EQ(points.front().x(), 10);
    EXPECT_DOUBLE_EQ(points.back().x(), 60);
    EXPECT_NEAR(points[20].y(), 0.25 * 2 * 50 * 0.92, 1e-9);
    // Without RMS levels the peaks are used at half their level.
    points = WaveformProfile::points(flatWaveform(levels, true, 1));
    EXPECT_NEAR(points[20].y(), 0.125 * 2 * 50 * 0.92, 1e-9);
    // At -60 dB (amplitude 0) every bar is the 0.75-point floor.
    for (const QPointF& p : WaveformProfile::points(flatWaveform(levels, false, 0))) EXPECT_DOUBLE_EQ(p.y(), 0.75);
    // Full scale reaches 92 %.
    EXPECT_NEAR(WaveformProfile::points(flatWaveform(std::vector<float>(2000, 0.9f), false, 1))[20].y(), 46, 1e-9);
}

TEST(WaveformProfileTest, ColumnsReadAtMostAbout33Levels) {
    std::vector<float> levels(1000);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = i % 2 ? 1.0f : 0.0f;
    // 0 ... 999 in steps of 31: 33 levels, 16 of them odd (1).
    EXPECT_NEAR(WaveformProfile::columnLevel(levels, 0, 1000), std::sqrt(16.0 / 33), 1e-12);
    EXPECT_DOUBLE_EQ(WaveformProfile::columnLevel(levels, 1, 2), 1.0);
    EXPECT_EQ(WaveformProfile::columnLevel(levels, 1000, 1200), 0.0);  // past the end
    EXPECT_EQ(WaveformProfile::columnLevel(levels, -5, -1), 0.0);       // before the start
    EXPECT_DOUBLE_EQ(WaveformProfile::columnLevel(levels, -5, 2), std::sqrt(0.5));  // from 0
}

TEST(FilmstripPlanTest, GridStepsAndClamps) {
    Clip clip;
    clip.start = 0;
    clip.duration = 10;
    const QRectF body(0, 30, 1000, 58);
    const QRectF visible(0, 30, 1000, 58);
    // Tiles of 58 × 16/9 ≈ 103 points; at 100 pps frames 2 s apart (1 s would be only 100 points).
    FilmstripPlan plan = FilmstripPlan::make(clip, 1920, 1080, {0, 20}, body, visible, 100);
    EXPECT_DOUBLE_EQ(plan.step, 2);
    clip.speed = 2;
    EXPECT_DOUBLE_EQ(FilmstripPlan::make(clip, 1920, 1080, {0, 20}, body, visible, 100).step, 4);
    clip.speed = 1;
    ASSERT_FALSE(plan.tiles.empty());
    EXPECT_DOUBLE_EQ(plan.tiles[0].rect.width(), 199);  // a point between frames
    EXPECT_DOUBLE_EQ(plan.tiles[1].sourceTime, 2);

    // A freeze frame shows its first frame everywhere; a reversed clip counts from the media's end,
    // never beyond it less 0.05 s nor below 0.
    clip.freeze = true;
    clip.sourceStart = 3;
    for (const auto& tile : FilmstripPlan::make(clip, 1920, 1080, {0, 20}, body, visible, 100).tiles) EXPECT_EQ(tile.sourceTime, 3);
    clip.freeze.reset();
    clip.sourceStart = 0;
    clip.reversed = true;
    plan = FilmstripPlan::make(clip, 1920, 1080, {0, 5}, body, visible, 100);
    EXPECT_DOUBLE_EQ(plan.tiles[0].sourceTime, 4.95);
    EXPECT_DOUBLE_EQ(plan.tiles[1].sourceTime, 3);
    EXPECT_DOUBLE_EQ(plan.tiles.back().sourceTime, 0);

    // A file whose content lies at its seconds 1.4 to 5.4: pictures from there, whichever way round.
    clip.sourceStart = 0;
    clip.reversed = true;
    plan = FilmstripPlan::make(clip, 1920, 1080, {1.4, 5.4}, body, visible, 100);
    EXPECT_DOUBLE_EQ(plan.tiles[0].sourceTime, 5.35);
    for (const auto& tile : plan.tiles) EXPECT_GE(tile.sourceTime, 1.4);
    clip.reversed.reset();
    clip.sourceStart = 1.4;
    plan = FilmstripPlan::make(clip, 1920, 1080, {1.4, 5.4}, body, visible, 100);
    for (const auto& tile : plan.tiles) {
        EXPECT_GE(tile.sourceTime, 1.4);
        EXPECT_LE(tile.sourceTime, 5.35 + 1e-9);
    }
    clip.reversed = true;

    EXPECT_TRUE(FilmstripPlan::make(clip, 1920, 0.5, {0, 5}, body, visible, 100).tiles.empty());  // no picture height
    EXPECT_TRUE(FilmstripPlan::make(clip, 1920, 1080, {0, 5}, body, QRectF(0, 30, 0, 58), 100).tiles.empty());
    // At most 240 frames, whatever the zoom asks.
    clip.reversed.reset();
    clip.duration = 100000;
    const QRectF huge(0, 30, 1e7, 58);
    EXPECT_EQ(FilmstripPlan::make(clip, 16, 9, {0, 1e6}, huge, huge, 2400).tiles.size(), 240u);
}

// A cube that swaps red and blue.
std::shared_ptr<const GradeCube> swapCube(const std::optional<ColorGrade>& grade) {
    if (!grade || grade->isIdentity()) return nullptr;
    auto cube = std::make_shared<GradeCube>();
    for (int b = 0; b < GradeCube::size; ++b)
        for (int g = 0; g < GradeCube::size; ++g)
            for (int r = 0; r < GradeCube::size; ++r) {
                float* e = &cube->rgba[GradeCube::entryIndex(r, g, b) * 4];
                e[0] = b / 31.0f;
                e[1] = g / 31.0f;
                e[2] = r / 31.0f;
                e[3] = 1;
            }
    return cube;
}

QImage picture(QColor colour) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(GradedThumbnailsTest, FilteredOncePerPictureAndGrade) {
    GradedThumbnails cache(swapCube);
    const ColorGrade warm{"Warm"};
    const ColorGrade cool{"Cool"};
    const QImage red = picture(Qt::red);
    EXPECT_EQ(cache.image(red, std::nullopt).cacheKey(), red.cacheKey());
    EXPECT_EQ(cache.image(red, ColorGrade{}).cacheKey(), red.cacheKey());  // changes nothing
    EXPECT_EQ(cache.size(), 0u);

    const QImage graded = cache.image(red, warm);
    EXPECT_EQ(QColor(graded.pixel(3, 3)), QColor(Qt::blue));
    const QImage sameRed = red;  // the same picture held by another clip
    EXPECT_EQ(cache.image(sameRed, warm).cacheKey(), graded.cacheKey());
    EXPECT_EQ(cache.filtered(), 1);
    EXPECT_EQ(cache.size(), 1u);
    cache.image(red, cool);
    EXPECT_EQ(cache.size(), 2u);

    // A picture that can't be filtered is drawn as it is and tried again next time.
    EXPECT_TRUE(cache.image(QImage(), warm).isNull());
    cache.image(QImage(), warm);
    EXPECT_EQ(cache.filtered(), 4);
    EXPECT_EQ(cache.size(), 2u);
}

TEST(GradedThumbnailsTest, The602ndInsertionEmptiesTheCacheFirst) {
    GradedThumbnails cache(swapCube);
    const ColorGrade warm{"Warm"};
    std::vector<QImage> kept;
    for (int i = 0; i < 601; ++i) {
        kept.push_back(picture(QColor(i % 256, 0, 0)));
        cache.image(kept.back(), warm);
    }
    EXPECT_EQ(cache.size(), 601u);
    kept.push_back(picture(Qt::green));
    cache.image(kept.back(), warm);
    EXPECT_EQ(cache.size(), 1u);
}

// A look whose file comes and goes: within a pass the cube is asked for once a grade, and each pass sees
// the file as it is when the pass starts.
TEST(GradedThumbnailsTest, APassAsksForEachGradeOnceAndTheNextSeesTheLookFileAnew) {
    bool lookThere = false;
    int asked = 0;
    GradedThumbnails cache([&](const std::optional<ColorGrade>& grade) -> std::shared_ptr<const GradeCube> {
        ++asked;
        return lookThere ? swapCube(grade) : nullptr;
    });
    const ColorGrade warm{"Warm"};
    const ColorGrade cool{"Cool"};
    const QImage red = picture(Qt::red);
    const QImage green = picture(Qt::green);
    const auto drawn = [&](const QImage& source, const ColorGrade& grade) { return QColor(cache.image(source, grade).pixel(3, 3)); };
    {
        const GradedThumbnails::Pass pass(cache);
        EXPECT_EQ(drawn(red, warm), QColor(Qt::red));  // no look file: drawn as it is
        lookThere = true;                                // appears during the pass
        EXPECT_EQ(drawn(green, warm), QColor(Qt::green));
        EXPECT_EQ(drawn(red, cool), QColor(Qt::blue));
        EXPECT_EQ(drawn(green, cool), QColor(Qt::green));  // red and blue swapped: green stays
        EXPECT_EQ(asked, 2);
    }
    {
        const GradedThumbnails::Pass pass(cache);
        EXPECT_EQ(drawn(red, warm), QColor(Qt::blue));  // the next pass finds it
        EXPECT_EQ(drawn(red, warm), QColor(Qt::blue));
        EXPECT_EQ(asked, 3);
    }
    lookThere = false;  // goes missing
    {
        const GradedThumbnails::Pass pass(cache);
        EXPECT_EQ(drawn(red, warm), QColor(Qt::red));
    }
    // Outside a pass every picture asks.
    drawn(red, warm);
    drawn(red, warm);
    EXPECT_EQ(asked, 6);
}

TEST(TilePicturesTest, FitsTheTileCentredAndKeepsIt) {
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::black);
    QPainter(&wide).fillRect(50, 0, 100, 100, Qt::white);  // the middle half is white
    TilePictures tiles;
    const QImage& fitted = tiles.fitted(wide, QSize(50, 50));  // the square middle
    ASSERT_EQ(fitted.size(), QSize(50, 50));
    EXPECT_EQ(QColor(fitted.pixel(2, 25)), QColor(Qt::white));
    EXPECT_EQ(QColor(fitted.pixel(47, 25)), QColor(Qt::white));
    EXPECT_EQ(tiles.fitted(wide, QSize(50, 50)).cacheKey(), fitted.cacheKey());
    EXPECT_EQ(tiles.size(), 1u);
    EXPECT_TRUE(tiles.fitted(wide, QSize(0, 50)).isNull());
}

TEST(ClipRasterTest, ShapeClipCutsToTheRoundedBody) {
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    auto raster = ClipRaster::over(painter);
    ASSERT_TRUE(raster);
    const QRectF body(5, 5, 30, 30);
    const QRect pixels = raster->beginShapeClip(body, 7);
    EXPECT_EQ(pixels, QRect(5, 5, 30, 30));
    raster->fillRect(QRectF(0, 0, 40, 40), Qt::blue);  // drawn past the shape everywhere
    raster->endShapeClip();
    EXPECT_EQ(QColor(image.pixel(20, 20)), QColor(Qt::blue));  // inside
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::red));     // outside the rounded corner
    EXPECT_EQ(QColor(image.pixel(2, 20)), QColor(Qt::blue));   // outside the box: not kept, painted over
    const QColor edge(image.pixel(6, 7));                      // on the arc: a mix
    EXPECT_GT(edge.red(), 0);
    EXPECT_GT(edge.blue(), 0);
}

TEST(ClipRasterTest, EdgesAreCoveredByArea) {
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    auto raster = ClipRaster::over(painter);
    ASSERT_TRUE(raster);
    raster->fillRect(QRectF(10.5, 10, 5, 5), Qt::white);
    EXPECT_NEAR(QColor(image.pixel(10, 12)).red(), 128, 1);
    EXPECT_EQ(QColor(image.pixel(11, 12)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(16, 12)), QColor(Qt::black));
    // A second scale (a dense screen) works in device pixels.
    QImage dense(20, 20, QImage::Format_ARGB32_Premultiplied);
    dense.setDevicePixelRatio(2);
    dense.fill(Qt::black);
    QPainter densePainter(&dense);
    auto twice = ClipRaster::over(densePainter);
    ASSERT_TRUE(twice);
    twice->fillRect(QRectF(2, 2, 3.25, 1), Qt::white);
    EXPECT_EQ(QColor(dense.pixel(4, 4)), QColor(Qt::white));
    EXPECT_NEAR(QColor(dense.pixel(10, 4)).red(), 128, 1);
    EXPECT_EQ(QColor(dense.pixel(4, 6)), QColor(Qt::black));
}

TEST(ClipRasterTest, OutlineLiesOnTheEdgeOnly) {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    auto raster = ClipRaster::over(painter);
    ASSERT_TRUE(raster);
    raster->strokeRoundedRect(QRectF(10.5, 10.5, 39, 39), 5, 1, Qt::white);
    EXPECT_EQ(QColor(image.pixel(30, 10)), QColor(Qt::white));  // top edge, pixel-aligned
    EXPECT_EQ(QColor(image.pixel(10, 30)), QColor(Qt::white));  // left edge
    EXPECT_EQ(QColor(image.pixel(30, 30)), QColor(Qt::black));  // inside
    EXPECT_EQ(QColor(image.pixel(30, 12)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::black));  // cut by the corner
}

// Pixels of many colours, from a seed: what lies under a shape and what is drawn inside it.
void noise(QImage& image, const QRect& area, std::uint32_t seed, bool opaque) {
    std::mt19937 random(seed);
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int a = opaque || random() % 3 ? 255 : static_cast<int>(random() % 256);
            // Runs of one colour down a column, as a clip's fill and tiles give, broken now and then.
            const std::uint32_t v = random() % 4 ? (static_cast<std::uint32_t>(x) * 2654435761u) : random();
            image.setPixel(x, y, qPremultiply(qRgba(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), a)));
        }
}

TEST(ClipRasterTest, OutlinedEndPaintsAsEndThenOutline) {
    struct Case {
        QRectF body;
        double radius;
        double width;
        QColor line;
        qreal ratio;
    };
    const Case cases[] = {
        {QRectF(10.3, 6, 4.6, 26), 2.3, 1, QColor::fromRgbF(1, 1, 1, 0.22f), 1},      // a clip zoomed out
        {QRectF(20.55, 4.25, 30.1, 26), 7, 1, QColor::fromRgbF(0.1f, 0.2f, 0.3f, 0.6f), 1},
        {QRectF(7.8, 8, 41.3, 20.5), 7, 1.5, Qt::white, 1},                          // selected: opaque
        {QRectF(5.2, 3.6, 12.7, 17.3), 4, 1, QColor::fromRgbF(1, 1, 1, 0.6f), 2},     // a dense screen
        {QRectF(0.2, 2, 6, 20), 3, 1, QColor::fromRgbF(1, 1, 1, 0.3f), 1},            // outline past the image
        {QRectF(12, 6, 0.8, 20), 0.4, 1, QColor::fromRgbF(1, 0.5f, 0, 0.5f), 1},      // thinner than the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.body.x() << "," << c.body.width() << " ×" << c.ratio);
        QImage images[2];
        for (int way = 0; way < 2; ++way) {
            QImage& image = images[way];
            image = QImage(QSize(64, 40) * c.ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            noise(image, image.rect(), 5, false);
            QPainter painter(&image);
            auto raster = ClipRaster::over(painter);
            ASSERT_TRUE(raster);
            const QRectF edge = c.body.adjusted(0.5, 0.5, -0.5, -0.5);
            // Painted twice, so that the second clip finds what the first left behind.
            for (int round = 0; round < 2; ++round) {
                const QRect pixels = raster->beginShapeClip(c.body, c.radius);
                noise(image, pixels, 7 + round, true);
                const ClipRaster::Paint paint = ClipRaster::paint(c.line);
                if (way == 0) {
                    raster->endShapeClip();
                    raster->strokeRoundedRect(edge, c.radius, c.width, paint);
                } else {
                    raster->endShapeClip(edge, c.radius, c.width, paint);
                }
            }
        }
        EXPECT_EQ(images[0], images[1]);
    }
}

// Thousands of shapes of different sizes, each outlined past the image's edge: the kept shapes are
// emptied on the way (every few thousand), also between a clip's start and its outlined end.
TEST(ClipRasterTest, OutlinedEndsSurviveTheKeptShapesBeingEmptied) {
    const ClipRaster::Paint line = ClipRaster::paint(QColor::fromRgbF(1, 1, 1, 0.4f));
    for (int k = 0; k < 4500; ++k) {
        const QRectF body(0.25, 2, 3 + k / 16.0, 9);
        QImage images[2];
        for (int way = 0; way < 2; ++way) {
            QImage& image = images[way];
            image = QImage(static_cast<int>(body.right()) + 4, 14, QImage::Format_ARGB32_Premultiplied);
            image.fill(qRgba(20, 30, 40, 255));
            QPainter painter(&image);
            auto raster = ClipRaster::over(painter);
            ASSERT_TRUE(raster);
            raster->fillPixels(raster->beginShapeClip(body, 3), ClipRaster::paint(Qt::darkCyan));
            const QRectF edge = body.adjusted(0.5, 0.5, -0.5, -0.5);
            if (way == 0) {
                raster->endShapeClip();
                raster->strokeRoundedRect(edge, 3, 1, line);
            } else {
                raster->endShapeClip(edge, 3, 1, line);
            }
        }
        ASSERT_EQ(images[0], images[1]) << k;
    }
}

TEST(ClipRasterTest, TileOverItsFillPaintsAsTheTileAlone) {
    QImage opaque(23, 17, QImage::Format_RGB32);
    noise(opaque, opaque.rect(), 11, true);
    QImage translucent(23, 17, QImage::Format_ARGB32_Premultiplied);
    noise(translucent, translucent.rect(), 12, false);
    const QRgb fill = qRgba(40, 60, 90, 255);
    for (const QImage& picture : {opaque, translucent})
        for (const double opacity : {0.88, 0.45, 1.0}) {
            SCOPED_TRACE(testing::Message() << picture.format() << " at " << opacity);
            QImage images[2];
            for (int way = 0; way < 2; ++way) {
                QImage& image = images[way];
                image = QImage(40, 30, QImage::Format_ARGB32_Premultiplied);
                image.fill(fill);
                noise(image, QRect(0, 0, 9, 30), 13, false);  // a neighbour's edge under the tile's left
                QPainter painter(&image);
                auto raster = ClipRaster::over(painter);
                ASSERT_TRUE(raster);
                const QPoint at(3, 4);
                const QRect clip(2, 6, 30, 20);
                if (way == 0)
                    raster->blit(picture, at, clip, opacity);
                else
                    raster->blitOver(picture, ClipRaster::composite(picture, opacity, fill), fill, at, clip, opacity);
            }
            EXPECT_EQ(images[0], images[1]);
        }
    // The kept composite is made once per picture, size, opacity and colour under it.
    TilePictures tiles;
    const QImage& over = tiles.fittedOver(opaque, QSize(10, 8), 0.88, fill);
    ASSERT_EQ(over.size(), QSize(10, 8));
    EXPECT_EQ(tiles.fittedOver(opaque, QSize(10, 8), 0.88, fill).cacheKey(), over.cacheKey());
    EXPECT_NE(tiles.fittedOver(opaque, QSize(10, 8), 0.88, qRgba(0, 0, 0, 255)).cacheKey(), over.cacheKey());
    EXPECT_EQ(tiles.size(), 1u);
    EXPECT_TRUE(tiles.fittedOver(opaque, QSize(0, 8), 0.88, fill).isNull());
}

// A clip's fill held for the pictures drawn over it paints as the fill drawn at once: narrow and wide
// clips, pictures wholly on the fill, past its side or off the image, two pictures, a translucent fill (never
// held), sound columns and a curve after the fill, a dense screen.
TEST(ClipRasterTest, HeldFillPaintsAsTheFillDrawnAtOnce) {
    QImage opaque(12, 26, QImage::Format_RGB32);
    noise(opaque, opaque.rect(), 21, true);
    QImage translucent(40, 26, QImage::Format_ARGB32_Premultiplied);
    noise(translucent, translucent.rect(), 22, false);
    struct Tile {
        QPoint at;
        const QImage* picture;
        double opacity;
    };
    struct Case {
        const char* name;
        QRect pixels;
        QColor fill;
        std::vector<Tile> tiles;
        bool columns;
        qreal ratio;
    };
    const QColor fill = QColor::fromRgb(40, 60, 90);
    const std::vector<Case> cases{
        {"narrow clip, picture over all of it", QRect(10, 4, 6, 26), fill, {{QPoint(8, 4), &opaque, 0.88}}, false, 1},
        {"wide clip, picture inside", QRect(3, 2, 50, 26), fill, {{QPoint(9, 2), &opaque, 0.88}}, false, 1},
        {"picture past the clip's side", QRect(20, 4, 6, 26), fill, {{QPoint(24, 4), &opaque, 0.45}}, false, 1},
        {"picture off the image", QRect(56, 4, 8, 26), fill, {{QPoint(58, 6), &opaque, 0.88}}, false, 1},
        {"two pictures", QRect(3, 2, 30, 26), fill, {{QPoint(3, 2), &opaque, 0.88}, {QPoint(13, 2), &opaque, 0.88}}, false, 1},
        {"translucent picture", QRect(3, 2, 30, 26), fill, {{QPoint(0, 2), &translucent, 0.88}}, false, 1},
        {"translucent fill", QRect(3, 2, 30, 26), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f), {{QPoint(3, 2), &opaque, 0.88}}, false, 1},
        {"sound columns and a curve", QRect(10, 4, 7, 26), fill, {}, true, 1},
        {"dense screen", QRect(20, 8, 12, 52), fill, {{QPoint(18, 8), &opaque, 0.88}}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage images[2];
        for (int way = 0; way < 2; ++way) {
            QImage& image = images[way];
            image = QImage(QSize(64, 40) * c.ratio, QImage::Format_ARGB32_Premultiplied);
            noise(image, image.rect(), 23, false);
            image.setDevicePixelRatio(c.ratio);
            QPainter painter(&image);
            auto raster = ClipRaster::over(painter);
            ASSERT_TRUE(raster);
            const QRect pixels = c.pixels;
            raster->fillPixels(pixels, ClipRaster::paint(c.fill), way == 1);
            for (const Tile& t : c.tiles) {
                const QRgb under = way == 1 ? raster->under(t.at) : raster->pixel(t.at);
                raster->blitOver(*t.picture, ClipRaster::composite(*t.picture, t.opacity, under), under, t.at, pixels, t.opacity);
            }
            if (c.columns) {
                const double top = pixels.top() / c.ratio;
                const double bottom = (pixels.bottom() + 1) / c.ratio;
                const double left = pixels.left() / c.ratio;
                const double right = (pixels.right() + 1) / c.ratio;
                raster->fillUnder({{left, bottom - 3}, {(left + right) / 2, top + 6.3}, {right, bottom - 8.6}}, bottom,
                                  ClipRaster::paint(QColor::fromRgbF(1, 1, 1, 0.4f)));
                raster->strokeCurve({{left, bottom}, {right + 0.7, top + 1.2}}, 1, ClipRaster::paint(QColor::fromRgbF(1, 1, 1, 0.85f)));
            }
            raster->pixel(QPoint(0, 0));  // whatever is held is drawn by now
        }
        EXPECT_EQ(images[0], images[1]);
    }
}

// What a raster keeps between calls (results of blends worked out before) never changes what it draws: the
// same shapes drawn by a raster that has drawn thousands of others before paint as by a new one.
TEST(ClipRasterTest, KeptResultsNeverChangeWhatIsDrawn) {
    auto draw = [](ClipRaster& raster, int k, double x, double y) {
        const QRectF body(x + (k % 16) / 16.0, y + (k % 5) / 8.0, 3 + (k % 9) * 0.55, 26);
        const double radius = std::min(body.width() * 0.5, 7.0);
        const QRect pixels = raster.beginShapeClip(body, radius);
        raster.fillPixels(pixels, ClipRaster::paint(QColor::fromHsv((k * 37) % 360, 120, 180)), k % 2 == 0);
        const double bottom = body.bottom() - 1;
        raster.fillUnder({{body.left(), bottom - 2}, {body.center().x(), bottom - 4 - k % 13}, {body.right(), bottom - 1.5}},
                         bottom, ClipRaster::paint(QColor::fromRgbF(1, 1, 1, 0.35f + static_cast<float>(k % 3) * 0.1f)));
        const std::vector<QPointF> fade{{body.left(), body.bottom()}, {body.left() + 2.5, body.top()}};
        raster.strokeCurve(fade, 1, ClipRaster::paint(QColor::fromRgbF(1, 1, 1, 0.85f)));
        raster.fillAbove(fade, body.top(), ClipRaster::paint(QColor::fromRgbF(0, 0, 0, 0.55f)));
        const bool selected = k % 4 == 0;
        const QColor line = selected ? QColor(Qt::white) : QColor::fromRgbF(1, 1, 1, 0.2f + static_cast<float>(k % 7) * 0.1f);
        raster.endShapeClip(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, selected ? 1.5 : 1, ClipRaster::paint(line));
    };
    // One raster draws thousands of clips along the top of its image, and then single clips below them, each
    // onto fresh pixels; a new raster draws each of those onto the same pixels in an image of its own.
    QImage used(400, 80, QImage::Format_ARGB32_Premultiplied);
    noise(used, used.rect(), 31, false);
    QPainter usedPainter(&used);
    auto warm = ClipRaster::over(usedPainter);
    ASSERT_TRUE(warm);
    for (int k = 0; k < 3000; ++k) draw(*warm, k, 2 + (k % 60) * 6.3, 4);
    const QRect below(0, 40, 40, 40);
    for (int k = 0; k < 60; ++k) {
        noise(used, below, 32 + static_cast<std::uint32_t>(k), false);
        draw(*warm, k, 8, 44);
        draw(*warm, k + 1, 14.3, 44);
        QImage fresh(400, 80, QImage::Format_ARGB32_Premultiplied);
        noise(fresh, below, 32 + static_cast<std::uint32_t>(k), false);
        {
            QPainter painter(&fresh);
            auto cold = ClipRaster::over(painter);
            ASSERT_TRUE(cold);
            draw(*cold, k, 8, 44);
            draw(*cold, k + 1, 14.3, 44);
        }
        ASSERT_EQ(used.copy(below), fresh.copy(below)) << k;
    }
}

TEST(ClipRasterTest, OnlyPlainImagesAreDrawnDirectly) {
    QImage rgb(10, 10, QImage::Format_RGB888);
    QPainter onRgb(&rgb);
    EXPECT_FALSE(ClipRaster::over(onRgb));
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    QPainter turned(&image);
    turned.rotate(30);
    EXPECT_FALSE(ClipRaster::over(turned));
}

}  // namespace
}  // namespace lumivane
